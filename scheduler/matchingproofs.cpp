#include "matchingproofs.h"

#include "maxflow.h"
#include "naming.h"
#include "repairplan.h"
#include "ruletable.h"
#include "schedulerinput.h"

#include <QStringList>

#include <algorithm>
#include <array>
#include <bit>
#include <functional>

namespace kelvora {

using namespace Qt::StringLiterals;

namespace {

constexpr std::uint64_t dayMask(int d) { return std::uint64_t{0x7F} << (d * kPeriodsPerDay); }

// One question "do these lessons fit these places": the lessons of some pairs
// flow from the source through their days and half-days to the places of
// their allowed slots, and from there to the sink.
class Matching {
 public:
  explicit Matching(const RepairPlan& plan) : plan_(plan) {
    source_ = flow_.addNode();
    sink_ = flow_.addNode();
  }

  // A place the lessons compete for, holding `capacity`; its slots name it.
  // `onward` is where it leads: the sink, or another place.
  int addPlace(std::uint64_t slotSet, int capacity, int onward = -1) {
    const int node = flow_.addNode();
    flow_.addEdge(node, onward < 0 ? sink_ : onward, capacity);
    places_.push_back({node, slotSet, capacity});
    return node;
  }

  // The lessons still to place of pair `index`, each onto `placeOf(slot)`
  // (no edge where that is -1).
  void addPair(std::size_t index, const std::function<int(int)>& placeOf) {
    const RepairPlan::Pair& pair = plan_.pair(index);
    if (pair.missing <= 0) return;
    const int node = flow_.addNode();
    flow_.addEdge(source_, node, pair.missing);
    members_.push_back({static_cast<std::uint32_t>(index), node});
    lessons_ += pair.missing;
    // Rule 4 asks for a lesson on every day before any day holds two: with no
    // more lessons than days, no day holds two.
    const bool spread = (pair.flags & RepairPlan::kRule4) != 0 &&
                        pair.missing + std::popcount(pair.presets) <= std::popcount(unsigned{pair.coverDays});
    for (int d = 0; d < kDays; ++d) {
      const std::uint64_t day = dayMask(d);
      if ((pair.allowed & day) == 0) continue;
      int dayNode = node;
      if (pair.flags & RepairPlan::kDaily) {
        const int room = (spread ? 1 : 2) - std::popcount(pair.presets & day);
        if (room <= 0) continue;
        dayNode = flow_.addNode();
        flow_.addEdge(node, dayNode, room);
      }
      for (const std::uint64_t half : {day & kMorningSlots, day & kAfternoonSlots}) {
        if ((pair.allowed & half) == 0) continue;
        int halfNode = dayNode;
        if (pair.flags & RepairPlan::kRule5) {
          if (pair.presets & half) continue;
          halfNode = flow_.addNode();
          flow_.addEdge(dayNode, halfNode, 1);
        }
        for (std::uint64_t bits = pair.allowed & half; bits != 0; bits &= bits - 1)
          if (const int place = placeOf(std::countr_zero(bits)); place >= 0) flow_.addEdge(halfNode, place, 1);
      }
    }
  }

  // The lessons that cannot all be placed, from a minimum cut: those whose
  // every way to the sink is full. Named with every slot they may use, and
  // the most of them those slots hold at once.
  struct Shortfall {
    std::vector<std::uint32_t> pairs;
    int lessons = 0;
    int fits = 0;                // the most of them any timetable holds
    std::uint64_t slotSet = 0;   // the slots they may use
    int room = 0;                // the places in those slots
  };
  std::optional<Shortfall> shortfall() {
    if (members_.empty()) return std::nullopt;
    const int short_ = lessons_ - flow_.run(source_, sink_);
    if (short_ <= 0) return std::nullopt;
    Shortfall out;
    std::uint64_t placed = 0;
    for (const Place& p : places_) placed |= p.slotSet;
    for (const Member& m : members_)
      if (flow_.sourceSide(m.node)) {
        out.pairs.push_back(m.pair);
        out.lessons += plan_.pair(m.pair).missing;
        out.slotSet |= plan_.pair(m.pair).allowed & placed;
      }
    for (const Place& p : places_)
      if ((p.slotSet & out.slotSet) != 0) out.room += p.capacity;
    out.fits = out.lessons - short_;
    return out;
  }

 private:
  struct Member {
    std::uint32_t pair;
    int node;
  };
  struct Place {
    int node;
    std::uint64_t slotSet;
    int capacity;
  };
  const RepairPlan& plan_;
  MaxFlow flow_;
  int source_ = 0, sink_ = 0;
  std::vector<Member> members_;
  std::vector<Place> places_;
  int lessons_ = 0;
};

int classOf(std::size_t pair) { return static_cast<int>(pair / kPairSubjects); }
int subjectOf(std::size_t pair) { return static_cast<int>(pair % kPairSubjects); }

// "物理 3 节 和 化学 3 节", with the class before each when `withClass`; a
// long list ends with how many more there are.
QString lessonsText(const SchedulerInput& input, const RepairPlan& plan, const std::vector<std::uint32_t>& pairs,
                    bool withClass) {
  constexpr std::size_t kShown = 6;
  QStringList items;
  for (std::size_t k = 0; k < pairs.size() && k < kShown; ++k) {
    const std::uint32_t i = pairs[k];
    const QString subject = u"%1 %2 节"_s.arg(input.subjectName(subjectOf(i))).arg(plan.pair(i).missing);
    items << (withClass ? input.classLabel(classOf(i)) + u' ' + subject : subject);
  }
  if (pairs.size() > kShown) return items.join(u'、') + u" 等 %1 项"_s.arg(pairs.size());
  if (items.size() == 1) return items.front();
  const QString last = items.takeLast();
  return items.join(u'、') + u" 和 "_s + last;
}

// The classes' teaching slots: what a whole day or half-day is for them.
std::uint64_t weekOf(const SchedulerInput& input, const std::vector<std::uint32_t>& pairs) {
  std::uint64_t week = 0;
  for (const std::uint32_t i : pairs) week |= input.classData(classOf(i)).teachingSlots;
  return week;
}

// "只能排在周二至周四下午的 5 个时段", and, when something other than the
// slots holds the lessons back, `limits` with the most they leave room for.
QString whereText(const SchedulerInput& input, const Matching::Shortfall& f, const QString& perSlot,
                  const QString& limits = u"按每天、每半天的节数限制"_s) {
  const QString where = f.slotSet == 0 ? u"没有可排的时段"_s
                                       : u"只能排在%1的 %2 个时段%3"_s.arg(slotGroupsText(f.slotSet, weekOf(input, f.pairs)))
                                             .arg(std::popcount(f.slotSet))
                                             .arg(perSlot);
  if (f.fits < std::min(f.lessons, f.room)) return where + u"，%1最多排 %2 节"_s.arg(limits).arg(f.fits);
  return where;
}

// A place of one lesson at each slot of `reach`.
std::array<int, kWeekSlots> slotPlaces(Matching& m, std::uint64_t reach) {
  std::array<int, kWeekSlots> place;
  place.fill(-1);
  for (std::uint64_t bits = reach; bits != 0; bits &= bits - 1) {
    const int t = std::countr_zero(bits);
    place[static_cast<std::size_t>(t)] = m.addPlace(slotMask(t), 1);
  }
  return place;
}

const QString kAdvice = u"，请减少课时，或修改排课规则、预设、不排课时间"_s;

std::optional<PreRunMessage> classMatching(const SchedulerInput& input, const RepairPlan& plan,
                                           const std::vector<std::vector<std::uint32_t>>& ofClass) {
  for (int c = 0; c < input.classCount(); ++c) {
    const auto& pairs = ofClass[static_cast<std::size_t>(c)];
    if (pairs.empty()) continue;
    Matching m(plan);
    std::uint64_t reach = 0;
    for (const std::uint32_t i : pairs) reach |= plan.pair(i).allowed;
    const auto place = slotPlaces(m, reach);
    for (const std::uint32_t i : pairs) m.addPair(i, [&](int t) { return place[static_cast<std::size_t>(t)]; });
    if (const auto f = m.shortfall())
      return PreRunMessage{PreRunCheck::ClassMatching, false,
                           u"%1 %2 %3"_s.arg(input.classLabel(c), lessonsText(input, plan, f->pairs, false),
                                             whereText(input, *f, {})) + kAdvice};
  }
  return std::nullopt;
}

std::optional<PreRunMessage> teacherMatching(const SchedulerInput& input, const RepairPlan& plan,
                                             const std::vector<std::vector<std::uint32_t>>& ofTeacher,
                                             const std::array<std::uint64_t, kTeacherRecords>& presetSlots) {
  for (int teacher = 1; teacher < kTeacherRecords; ++teacher) {
    const auto& pairs = ofTeacher[static_cast<std::size_t>(teacher)];
    if (pairs.empty()) continue;
    Matching m(plan);
    std::uint64_t reach = 0;
    for (const std::uint32_t i : pairs) reach |= plan.pair(i).allowed;
    // 每天最多 N 节: the teacher's slots of a day lead through the day.
    const TeacherDayLimit& limit = input.teacherDayLimit(teacher);
    std::array<int, kWeekSlots> place;
    place.fill(-1);
    for (int d = 0; d < kDays; ++d) {
      const std::uint64_t day = reach & dayMask(d);
      if (day == 0) continue;
      int onward = -1;
      if (limit.maxPerDay != 0) {
        const int room = limit.maxPerDay - std::popcount(presetSlots[static_cast<std::size_t>(teacher)] & dayMask(d));
        if (room <= 0) continue;
        if (room < std::popcount(day)) onward = m.addPlace(0, room);
      }
      for (std::uint64_t bits = day; bits != 0; bits &= bits - 1) {
        const int t = std::countr_zero(bits);
        place[static_cast<std::size_t>(t)] = m.addPlace(slotMask(t), 1, onward);
      }
    }
    for (const std::uint32_t i : pairs) m.addPair(i, [&](int t) { return place[static_cast<std::size_t>(t)]; });
    if (const auto f = m.shortfall()) {
      QString text = u"%1的课 %2 %3"_s.arg(input.teacherTitle(teacher), lessonsText(input, plan, f->pairs, true),
                                         whereText(input, *f, {}));
      if (limit.maxPerDay != 0) text += u"（%1）"_s.arg(input.teacherDayText(teacher, TeacherDayLimit::kPerDay));
      return PreRunMessage{PreRunCheck::TeacherMatching, false, text + u"，请减少其课时、修改排课规则或分给别的教师"_s};
    }
  }
  return std::nullopt;
}

std::optional<PreRunMessage> venueMatching(const SchedulerInput& input, const RepairPlan& plan) {
  for (int s = 1; s <= kScheduledSubjects; ++s) {
    const int limit = input.venueLimit(s);
    if (limit == 0) continue;
    std::vector<std::uint32_t> pairs;
    std::uint64_t reach = 0;
    for (int c = 0; c < input.classCount(); ++c) {
      const std::size_t i = RepairPlan::pairIndex(c, s);
      if (plan.pair(i).missing <= 0) continue;
      pairs.push_back(static_cast<std::uint32_t>(i));
      reach |= plan.pair(i).allowed;
    }
    if (pairs.empty()) continue;
    Matching m(plan);
    std::array<int, kWeekSlots> place;
    place.fill(-1);
    for (std::uint64_t bits = reach; bits != 0; bits &= bits - 1) {
      const int t = std::countr_zero(bits);
      int presets = 0;
      for (int c = 0; c < input.classCount(); ++c)
        presets += input.initialSubjects()[static_cast<std::size_t>(c) * kWeekSlots + static_cast<std::size_t>(t)] == s;
      if (limit > presets) place[static_cast<std::size_t>(t)] = m.addPlace(slotMask(t), limit - presets);
    }
    for (const std::uint32_t i : pairs) m.addPair(i, [&](int t) { return place[static_cast<std::size_t>(t)]; });
    if (const auto f = m.shortfall())
      return PreRunMessage{PreRunCheck::VenueMatching, false,
                           u"%1：%2 %3"_s.arg(input.venueText(s), lessonsText(input, plan, f->pairs, true),
                                             whereText(input, *f, u"，共 %1 个班次"_s.arg(f->room))) +
                               u"，请放宽场地限制、减少课时或修改排课规则、预设"_s};
  }
  return std::nullopt;
}

// A teacher's classes together: at every slot the classes hold one lesson
// each, and the teacher's lessons among them one in all. The teacher's
// lessons count against the slot's classes together, not against their own
// class (that would be no flow), so it proves less about any one class than
// its own matching, and catches what neither the class nor the teacher shows
// alone: classes full to the last slot that need the teacher at once.
std::optional<PreRunMessage> jointMatching(const SchedulerInput& input, const RepairPlan& plan,
                                           const std::vector<std::vector<std::uint32_t>>& ofClass,
                                           const std::vector<std::vector<std::uint32_t>>& ofTeacher) {
  for (int teacher = 1; teacher < kTeacherRecords; ++teacher) {
    std::vector<int> classes;
    for (const std::uint32_t i : ofTeacher[static_cast<std::size_t>(teacher)])
      if (std::find(classes.begin(), classes.end(), classOf(i)) == classes.end()) classes.push_back(classOf(i));
    if (classes.size() < 2) continue;
    std::array<int, kWeekSlots> open{};  // classes that may take a lesson at the slot
    for (const int c : classes) {
      std::uint64_t reach = 0;
      for (const std::uint32_t i : ofClass[static_cast<std::size_t>(c)]) reach |= plan.pair(i).allowed;
      for (std::uint64_t bits = reach; bits != 0; bits &= bits - 1) ++open[static_cast<std::size_t>(std::countr_zero(bits))];
    }
    Matching m(plan);
    std::array<int, kWeekSlots> pooled, own;
    pooled.fill(-1);
    own.fill(-1);
    for (int t = 0; t < kWeekSlots; ++t) {
      if (open[static_cast<std::size_t>(t)] == 0) continue;
      pooled[static_cast<std::size_t>(t)] = m.addPlace(slotMask(t), open[static_cast<std::size_t>(t)]);
      own[static_cast<std::size_t>(t)] = m.addPlace(0, 1, pooled[static_cast<std::size_t>(t)]);
    }
    for (const int c : classes) {
      // The class's other lessons, one at a slot.
      std::array<int, kWeekSlots> others;
      others.fill(-1);
      for (int t = 0; t < kWeekSlots; ++t)
        if (pooled[static_cast<std::size_t>(t)] >= 0) others[static_cast<std::size_t>(t)] = m.addPlace(0, 1, pooled[static_cast<std::size_t>(t)]);
      for (const std::uint32_t i : ofClass[static_cast<std::size_t>(c)]) {
        const bool taught = plan.pair(i).teacher == teacher;
        m.addPair(i, [&](int t) { return (taught ? own : others)[static_cast<std::size_t>(t)]; });
      }
    }
    const auto f = m.shortfall();
    if (!f) continue;
    QStringList labels;
    for (const int c : classes) labels << input.classLabel(c);
    const QString teacherWords = input.teacherTitle(teacher);
    return PreRunMessage{PreRunCheck::JointMatching, false,
                         u"%1任课的 %2 合起来看：%3 %4"_s
                                 .arg(teacherWords, labels.join(u'、'), lessonsText(input, plan, f->pairs, true),
                                      whereText(input, *f, {}, u"%1同一时段只能上一个班的课，"_s.arg(teacherWords))) +
                             u"，请减少课时、把部分课分给别的教师，或修改排课规则、预设"_s};
  }
  return std::nullopt;
}

}  // namespace

QString slotGroupsText(std::uint64_t slotSet, std::uint64_t week) {
  if (week == 0) week = kAllWeekSlots;
  // Each day's part in words, without the day.
  std::array<QString, kDays> parts;
  for (int d = 0; d < kDays; ++d) {
    const unsigned bits = static_cast<unsigned>(slotSet >> (d * kPeriodsPerDay)) & 0x7Fu;
    const unsigned taught = static_cast<unsigned>(week >> (d * kPeriodsPerDay)) & 0x7Fu;
    if (bits == 0) continue;
    if ((taught & ~bits) == 0) {
      parts[static_cast<std::size_t>(d)] = u"全天"_s;
      continue;
    }
    QStringList halves;
    for (const auto& [mask, first] : {std::pair{0x0Fu, 0}, std::pair{0x70u, 4}}) {
      const unsigned in = bits & mask;
      if (in == 0) continue;
      if ((taught & mask & ~in) == 0) {
        halves << halfDayName(first);
        continue;
      }
      QStringList numbers;
      for (unsigned b = in; b != 0; b &= b - 1) numbers << periodNumeral(std::countr_zero(b));
      halves << halfDayName(first) + u'第' + numbers.join(u'、') + u'节';
    }
    parts[static_cast<std::size_t>(d)] = halves.join(u'、');
  }
  QStringList groups;
  for (int d = 0; d < kDays;) {
    if (parts[static_cast<std::size_t>(d)].isEmpty()) {
      ++d;
      continue;
    }
    int last = d;
    while (last + 1 < kDays && parts[static_cast<std::size_t>(last + 1)] == parts[static_cast<std::size_t>(d)]) ++last;
    const QString& part = parts[static_cast<std::size_t>(d)];
    if (last == d)
      groups << weekDayName(d) + part;
    else if (last == d + 1)
      groups << weekDayName(d) + u'、' + weekDayName(last) + part;
    else
      groups << weekDayName(d) + u'至' + weekDayName(last) + part;
    d = last + 1;
  }
  return groups.join(u'、');
}

std::optional<PreRunMessage> matchingProof(const SchedulerInput& input) { return matchingProof(input, RepairPlan(input)); }

std::optional<PreRunMessage> matchingProof(const SchedulerInput& input, const RepairPlan& plan) {
  std::vector<std::vector<std::uint32_t>> ofClass(static_cast<std::size_t>(input.classCount()));
  std::vector<std::vector<std::uint32_t>> ofTeacher(kTeacherRecords);
  for (std::size_t i = 0; i < plan.pairCount(); ++i) {
    const RepairPlan::Pair& pair = plan.pair(i);
    if (pair.missing <= 0) continue;
    ofClass[static_cast<std::size_t>(classOf(i))].push_back(static_cast<std::uint32_t>(i));
    if (pair.teacher != 0) ofTeacher[pair.teacher].push_back(static_cast<std::uint32_t>(i));
  }
  // Slots where a teacher already stands in front of a class by a preset.
  std::array<std::uint64_t, kTeacherRecords> presetSlots{};
  for (int c = 0; c < input.classCount(); ++c)
    for (int t = 0; t < kWeekSlots; ++t)
      if (const int m = input.initialTeachers()[static_cast<std::size_t>(c) * kWeekSlots + static_cast<std::size_t>(t)])
        presetSlots[static_cast<std::size_t>(m)] |= slotMask(t);

  if (auto refusal = classMatching(input, plan, ofClass)) return refusal;
  if (auto refusal = teacherMatching(input, plan, ofTeacher, presetSlots)) return refusal;
  if (auto refusal = venueMatching(input, plan)) return refusal;
  return jointMatching(input, plan, ofClass, ofTeacher);
}

}  // namespace kelvora
