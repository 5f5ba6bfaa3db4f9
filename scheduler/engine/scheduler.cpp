#include "scheduler.h"


#include <algorithm>
#include <bit>

namespace kelvora {

using namespace Qt::StringLiterals;

namespace {

std::uint16_t halfDayBit(int day, int period) {
  return static_cast<std::uint16_t>(1u << (period < 4 ? day : day + 8));
}

// std::popcount becomes a library call on the base x86-64 target; the hot
// paths want it inline.
inline int bitCount(std::uint64_t x) {
#if defined(__POPCNT__) || !defined(__x86_64__)
  return std::popcount(x);
#else
  x -= (x >> 1) & 0x5555555555555555u;
  x = (x & 0x3333333333333333u) + ((x >> 2) & 0x3333333333333333u);
  x = (x + (x >> 4)) & 0x0F0F0F0F0F0F0F0Fu;
  return static_cast<int>((x * 0x0101010101010101u) >> 56);
#endif
}

}  // namespace

QString failureMessage(int failure, const QString& subjectName) {
  switch (failure) {
    case 1: return u"排课失败:预谋"_s + subjectName + u"超过数量"_s;
    case 2: return u"排课失败:没有足够的“下午最后一节课”提供给"_s + subjectName;
    case 3: return u"排课失败:"_s + subjectName + u"选择每半日不重复并且超过数量。"_s;
    default: return {};
  }
}

Scheduler::Scheduler(const SchedulerInput& input)
    : input_(input), classCount_(static_cast<std::size_t>(input.classCount())), dayLimited_(input.hasTeacherDayLimits()) {
  const int classes = input.classCount();
  const auto n = static_cast<std::size_t>(classes);
  table_.resize(classes);
  classes_.assign(n, {});
  pairs_.assign(n * kPairSubjects, {});
  if (input.hasVenueLimits()) venueCount_.assign(std::size_t{kPairSubjects} * kWeekSlots, 0);
  for (int c = 0; c < classes; ++c)
    for (int t = 0; t < kWeekSlots; ++t) {
      const std::size_t i = static_cast<std::size_t>(c) * kWeekSlots + static_cast<std::size_t>(t);
      if (const int s = input.initialSubjects()[i]; s != 0) mark(c, s, t, input.initialTeachers()[i]);
    }
  initialClasses_ = classes_;
  for (std::size_t i = 0; i < pairs_.size(); ++i)
    if (pairs_[i].held != 0) presetPairs_.emplace_back(i, pairs_[i]);
  // A teacher is busy where they cannot teach, from the start.
  for (int m = 1; m < kTeacherRecords; ++m) teacherSlots_[static_cast<std::size_t>(m)] |= input.teacherUnavailable(m);
  initialTeacherSlots_ = teacherSlots_;
  initialTeacherLessons_ = teacherLessons_;
  initialVenueCount_ = venueCount_;
  initialVenueFull_ = venueFull_;
  std::copy(input.initialSubjects().begin(), input.initialSubjects().end(), table_.subject.begin());
  std::copy(input.initialTeachers().begin(), input.initialTeachers().end(), table_.teacher.begin());
}

void Scheduler::resetFromPresets() {
  // Same sizes every time: these copies reuse the storage.
  std::copy(input_.initialSubjects().begin(), input_.initialSubjects().end(), table_.subject.begin());
  std::copy(input_.initialTeachers().begin(), input_.initialTeachers().end(), table_.teacher.begin());
  std::copy(initialClasses_.begin(), initialClasses_.end(), classes_.begin());
  std::fill(pairs_.begin(), pairs_.end(), PairState{});
  for (const auto& [i, pair] : presetPairs_) pairs_[i] = pair;
  teacherSlots_ = initialTeacherSlots_;
  if (dayLimited_) teacherLessons_ = initialTeacherLessons_;
  if (!venueCount_.empty()) {
    std::copy(initialVenueCount_.begin(), initialVenueCount_.end(), venueCount_.begin());
    venueFull_ = initialVenueFull_;
  }
  lessonsPlaced_ = 0;
}

AttemptResult Scheduler::runAttempt(SchedulerRandom& random) {
  resetFromPresets();
  AttemptResult result;
  const auto end = [&](AttemptOutcome outcome, int failure, int c, int s) {
    result.outcome = outcome;
    result.failure = failure;
    result.failureClass = c;
    result.failureSubject = s;
    result.lessonsPlaced = lessonsPlaced_;
    if (failure != 0) result.message = failureMessage(failure, input_.subjectName(s));
    return result;
  };
  for (int pass = 1; pass <= kPasses; ++pass) {
    for (const SchedulerPair& pair : input_.passPairs(pass)) {
      const int c = pair.classIndex;
      const int s = pair.subject;
      pairs_[pairIndex(c, s)].flags |= kTakenMark;
      const int remaining = pair.remaining;
      if (remaining < 0) return end(AttemptOutcome::Failed, 1, c, s);
      if (remaining == 0) continue;
      Search outcome = Search::Placed;
      if (pass == 1) {
        for (int k = 1; k <= remaining && outcome == Search::Placed; ++k) outcome = searchLastPeriod(c, s, k, random);
      } else {
        const PairSearch search = pairSearch(pass, c, s);
        for (int k = 1; k <= remaining && outcome == Search::Placed; ++k)
          outcome = searchLesson(search, k, remaining, random);
      }
      switch (outcome) {
        case Search::Placed: break;
        case Search::Stuck: return end(AttemptOutcome::Stuck, 0, c, s);
        case Search::NoLastPeriod: return end(AttemptOutcome::Failed, 2, c, s);
        case Search::HalfDaysFull: return end(AttemptOutcome::Failed, 3, c, s);
      }
    }
  }
  result.lessonsPlaced = lessonsPlaced_;
  return result;
}

Scheduler::Search Scheduler::searchLastPeriod(int c, int s, int k, SchedulerRandom& random) {
  const SchedulerInput::ClassData& cls = input_.classData(c);
  const int days = cls.passOneDays;
  if (k == 1) passOneDay_ = random.below(days);
  const int m = cls.teacher[static_cast<std::size_t>(s)];
  const std::uint64_t occupied = classes_[static_cast<std::size_t>(c)].occupied;
  for (int budget = 6; budget > 0; --budget) {
    const int p = cls.lastTeachingPeriod[static_cast<std::size_t>(passOneDay_)];
    if (p >= 0) {
      const int t = passOneDay_ * 7 + p;
      // A slot kept free ("NA(不排)") is refused like an occupied one.
      if (((occupied >> t) & 1) == 0 && cls.presets[static_cast<std::size_t>(t)] < kSubjectNA &&
          !isTeacherBusy(m, t) && ((venueFull_[static_cast<std::size_t>(s)] >> t) & 1) == 0) {
        placeLesson(c, s, t, m);
        return Search::Placed;
      }
    }
    if (++passOneDay_ == days) passOneDay_ = 0;
  }
  return Search::NoLastPeriod;
}

namespace {

constexpr std::uint64_t kWeek = (std::uint64_t{1} << kWeekSlots) - 1;

// All slots of the days in a 7-bit day set.
constexpr std::array<std::uint64_t, 128> kDaySlots = [] {
  std::array<std::uint64_t, 128> table{};
  for (unsigned days = 0; days < 128; ++days)
    for (int d = 0; d < kDays; ++d)
      if ((days >> d) & 1) table[days] |= std::uint64_t{0x7F} << (d * 7);
  return table;
}();

// Slot masks turned so that `start` becomes bit 0 and the rest follow in
// stepping order: the stepping range of a pass visits its slots by rising slot
// number, from the drawn one round the week and on.
std::uint64_t fromStart(std::uint64_t mask, int start) {
  return ((mask >> start) | (mask << (kWeekSlots - start))) & kWeek;
}

constexpr std::array<std::array<std::uint8_t, 8>, 256> kSelectInByte = [] {
  std::array<std::array<std::uint8_t, 8>, 256> table{};
  for (int byte = 0; byte < 256; ++byte)
    for (int bit = 0, rank = 0; bit < 8; ++bit)
      if ((byte >> bit) & 1) table[static_cast<std::size_t>(byte)][static_cast<std::size_t>(rank++)] = static_cast<std::uint8_t>(bit);
  return table;
}();

// Rank and select on one 64-bit set, from the running byte counts computed once.
class BitRanks {
 public:
  explicit BitRanks(std::uint64_t bits) : bits_(bits) {
    std::uint64_t x = bits - ((bits >> 1) & 0x5555555555555555u);
    x = (x & 0x3333333333333333u) + ((x >> 2) & 0x3333333333333333u);
    x = (x + (x >> 4)) & 0x0F0F0F0F0F0F0F0Fu;
    upTo_ = x * kOnes;  // byte i: set bits in bytes 0..i
  }
  int count() const { return static_cast<int>(upTo_ >> 56); }
  // Bit number of the set bit with `rank` set bits below it.
  int select(int rank) const {
    // Bytes whose running count is still <= rank: the bit lies beyond them.
    const std::uint64_t passed = ((static_cast<std::uint64_t>(rank) * kOnes | kHigh) - upTo_) & kHigh;
    const int byte = static_cast<int>(((passed >> 7) * kOnes) >> 56);
    const int before = byte == 0 ? 0 : static_cast<int>((upTo_ >> (8 * (byte - 1))) & 0xFF);
    return 8 * byte + kSelectInByte[(bits_ >> (8 * byte)) & 0xFF][static_cast<std::size_t>(rank - before)];
  }
  // Set bits below bit number `position`.
  int rank(int position) const { return bitCount(bits_ & ((std::uint64_t{1} << position) - 1)); }

 private:
  static constexpr std::uint64_t kOnes = 0x0101010101010101u, kHigh = 0x8080808080808080u;
  std::uint64_t bits_;
  std::uint64_t upTo_;
};

// 48 mod n for n = 1..49.
constexpr std::array<std::uint8_t, kWeekSlots + 1> kBalancedTriesModulo = [] {
  std::array<std::uint8_t, kWeekSlots + 1> table{};
  for (int n = 1; n <= kWeekSlots; ++n) table[static_cast<std::size_t>(n)] = static_cast<std::uint8_t>(48 % n);
  return table;
}();

// Where a search with the drawn slot `start` lands. Every try of one search
// sees the same timetable, so whether a slot is refused without a count
// (outside `counted`), refused with a count, or taken is fixed for the whole
// search, except that the day balance is tested only during the first 48
// counted tries: `early` are the slots taken then, `late` those taken from the
// 49th counted try on. Returns the slot, or -1 when 97 counted tries pass.
int landingSlot(std::uint64_t counted, std::uint64_t early, std::uint64_t late, int start) {
  constexpr int kTries = 97, kBalancedTries = 48;
  const std::uint64_t fromStartOn = ~((std::uint64_t{1} << start) - 1);
  if (early != 0) {
    // The first of them comes within 48 counted tries, except when all 49
    // slots count and it is the last: then try 49 comes back to it, and the
    // day balance no longer applies, so it is taken all the same.
    const std::uint64_t ahead = early & fromStartOn;
    return std::countr_zero(ahead != 0 ? ahead : early);
  }
  if (late == 0) return -1;
  // Counted try 49 is at rank 48 mod n of the counted slots, going round; a
  // slot at or after it is reached within the 49 tries left.
  const BitRanks ranks(fromStart(counted, start));
  late = fromStart(late, start);
  const int n = ranks.count();
  const int from = kBalancedTriesModulo[static_cast<std::size_t>(n)];
  const std::uint64_t ahead = late & ~((std::uint64_t{1} << ranks.select(from)) - 1);
  if (ahead != 0) return (std::countr_zero(ahead) + start) % kWeekSlots;
  const int landing = std::countr_zero(late);
  const int tries = kBalancedTries + 1 + n - from + ranks.rank(landing);
  return tries <= kTries ? (landing + start) % kWeekSlots : -1;
}

}  // namespace

Scheduler::Search Scheduler::searchSlot(int pass, int c, int s, int& k, int remaining, SchedulerRandom& random) {
  if (pass == 1) return searchLastPeriod(c, s, k, random);
  return searchLesson(pairSearch(pass, c, s), k, remaining, random);
}

Scheduler::PairSearch Scheduler::pairSearch(int pass, int c, int s) const {
  const PassShape& shape = passShape(pass);
  const SchedulerInput::ClassData& cls = input_.classData(c);
  const std::uint8_t rules = cls.rules[static_cast<std::size_t>(s)];
  // Refused without a count: slots not usable, and in passes 6 and 7 the
  // last-period test.
  std::uint64_t counted = shape.range & cls.usableSlots;
  if (shape.lastPeriodBeforeOccupied) counted &= ~cls.lastAfternoonSlots;
  return {pass,
          c,
          s,
          shape.teacherTest ? cls.teacher[static_cast<std::size_t>(s)] : 0,
          &shape,
          &cls,
          ((rules >> RuleOncePerDay) & 1) != 0,
          ((rules >> RuleOncePerHalfDay) & 1) != 0,
          ((rules >> RuleDoublePeriod) & 1) != 0,
          counted};
}

Scheduler::Search Scheduler::searchLesson(const PairSearch& search, int& k, int remaining, SchedulerRandom& random) {
  const PassShape& shape = *search.shape;
  const int c = search.classIndex, s = search.subject, m = search.teacher;
  const PairState& pair = pairs_[pairIndex(c, s)];
  const ClassState& state = classes_[static_cast<std::size_t>(c)];

  for (;;) {  // once more for the next lesson after a double period
    const bool everyDay = search.rule4 && onEveryTeachingDay(c, s, shape.half);
    if (search.rule5 && inEveryTeachingHalfDay(c, s)) return Search::HalfDaysFull;
    const int d = random.below(kDays);
    const int p = shape.low + random.below(shape.high - shape.low + 1);

    // Pass 3 makes the last-period test after the occupied test, so there an
    // occupied last afternoon period counts.
    std::uint64_t counted = search.counted;
    if (shape.lastPeriodAfterOccupied) counted &= ~(search.data->lastAfternoonSlots & ~state.occupied);
    // Nothing but uncounted refusals in the range: the search would never end.
    if (counted == 0) return Search::Stuck;

    std::uint64_t late = counted & ~state.occupied;
    if (m != 0) late &= ~teacherSlots_[static_cast<std::size_t>(m)];
    late &= ~venueFull_[static_cast<std::size_t>(s)];
    if (search.rule5)
      late &= ~((kDaySlots[pair.halfDays & 0x7Fu] & kMorningSlots) | (kDaySlots[pair.halfDays >> 8] & kAfternoonSlots));
    unsigned refusedDays = pair.days >> 8;  // twice already
    if (search.rule4 && !everyDay) refusedDays |= pair.days & 0x7Fu;
    late &= ~kDaySlots[refusedDays];
    // The day balance refuses a day holding 2 to 5 lessons while some day holds fewer.
    const auto& atLeast = state.daysWithAtLeast;
    const unsigned crowded = atLeast[2] & ~atLeast[6] & atLeast[static_cast<std::size_t>(state.fewest) + 1];
    const std::uint64_t early = late & ~kDaySlots[crowded];

    const int t = landingSlot(counted, early, late, d * 7 + p);
    if (t < 0) return Search::Stuck;
    const int day = t / 7;
    const unsigned onDay = static_cast<unsigned>(pair.held >> (day * 7)) & 0x7Fu;
    if (onDay != 0 && search.rule4 && search.rule7 && k < remaining && (pair.flags & kDoubleMark) == 0) {
      const int p1 = std::countr_zero(onDay);
      const bool halfFits = shape.half == DayHalf::WholeDay || (shape.half == DayHalf::Morning) == (p1 < 4);
      // Lesson k went beside the first: search afresh for the next.
      if (halfFits && tryDoublePeriod(c, s, day, p1, search.pass, k)) continue;
    }
    placeLesson(c, s, t, m);
    return Search::Placed;
  }
}

void Scheduler::stepSlot(int pass, int& day, int& period) {
  const PassShape& shape = passShape(pass);
  if (++period > shape.high) {
    period = shape.low;
    if (++day == kDays) day = 0;
  }
}

bool Scheduler::tryDoublePeriod(int c, int s, int d, int p1, int pass, int& k) {
  const PassShape& shape = passShape(pass);
  const SchedulerInput::ClassData& cls = input_.classData(c);
  const int m = cls.teacher[static_cast<std::size_t>(s)];
  const bool lastPeriodTest = shape.lastPeriodBeforeOccupied || shape.lastPeriodAfterOccupied;
  // The neighbour stays inside the pass's stepping range and passes its
  // last-period test, so the double period keeps the pair's region rules.
  for (const int p : {p1 - 1, p1 + 1}) {
    if (p < shape.low || p > shape.high) continue;
    const int t = d * 7 + p;
    const std::uint64_t bit = std::uint64_t{1} << t;
    if (lastPeriodTest && (cls.lastAfternoonSlots & bit) != 0) continue;
    if ((cls.usableSlots & bit) == 0 || (classes_[static_cast<std::size_t>(c)].occupied & bit) != 0 ||
        isTeacherBusy(m, t) || (venueFull_[static_cast<std::size_t>(s)] & bit) != 0)
      continue;
    placeLesson(c, s, t, m);
    ++k;
    pairs_[pairIndex(c, s)].flags |= kDoubleMark;
    return true;
  }
  return false;
}

void Scheduler::placeLesson(int c, int s, int t, int m) {
  const std::size_t i = static_cast<std::size_t>(c) * kWeekSlots + static_cast<std::size_t>(t);
  table_.subject[i] = static_cast<std::uint8_t>(s);
  table_.teacher[i] = static_cast<std::uint8_t>(m);
  mark(c, s, t, m);
  ++lessonsPlaced_;
}

void Scheduler::mark(int c, int s, int t, int m) {
  const std::uint64_t bit = std::uint64_t{1} << t;
  const int d = t / 7;
  ClassState& state = classes_[static_cast<std::size_t>(c)];
  PairState& pair = pairs_[pairIndex(c, s)];
  state.occupied |= bit;
  pair.held |= bit;
  pair.halfDays |= halfDayBit(d, t % 7);
  if ((pair.days >> d) & 1) pair.days |= static_cast<std::uint16_t>(1u << (d + 8));
  pair.days |= static_cast<std::uint16_t>(1u << d);
  const int lessons = ++state.load[static_cast<std::size_t>(d)];
  auto& atLeast = state.daysWithAtLeast[static_cast<std::size_t>(lessons)];
  atLeast |= static_cast<std::uint8_t>(1u << d);
  if (atLeast == 0x7F) state.fewest = static_cast<std::uint8_t>(lessons);  // this day was the last below
  if (m != 0) {
    teacherSlots_[static_cast<std::size_t>(m)] |= bit;
    if (dayLimited_) limitDay(m, t);
  }
  if (const int limit = input_.venueLimit(s); limit != 0)
    if (++venueCount_[static_cast<std::size_t>(s) * kWeekSlots + static_cast<std::size_t>(t)] >= limit)
      venueFull_[static_cast<std::size_t>(s)] |= bit;
}

// One more lesson of the teacher at slot t: the slots of that day where
// another would break the teacher's limits are refused from now on.
void Scheduler::limitDay(int m, int t) {
  const TeacherDayLimit& limit = input_.teacherDayLimit(m);
  if (!limit.any()) return;
  std::uint64_t& lessons = teacherLessons_[static_cast<std::size_t>(m)];
  lessons |= std::uint64_t{1} << t;
  teacherSlots_[static_cast<std::size_t>(m)] |= limit.refusalsOn(lessons, t / 7);
}

}  // namespace kelvora
