// Hand moves: every slot of a selected lesson's week is judged with the reason
// that blocks it, a legal move never makes the validator speak, and undo and
// redo give back the timetable byte for byte.

#include "datafiles.h"
#include "repairplan.h"
#include "schedulerinput.h"
#include "schedulerrun.h"
#include "schoolfixtures.h"
#include "presetcells.h"
#include "timetablemoves.h"
#include "timetablevalidator.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <random>

using namespace kelvora;
using namespace kelvora::test;

namespace {

using namespace subject;

// Class 0 (初一<1>) and class 1 (初二<1>), Monday to Friday, rule scheme 0:
//   语文 morning only, once a day      音乐 no rule
//   数学 rules 4, 5 and 7              英语 afternoon only
//   体育 not first, not last afternoon 班会 last afternoon period
// 王秀英 teaches 音乐 in both classes; class 0's 音乐 on Tuesday afternoon's
// last period is a preset, Wednesday's last period is kept free.
std::unique_ptr<SchoolModel> smallSchool() {
  auto model = emptySchool();
  setDivision(*model, 1, {});
  std::array<int, kGrades> counts{};
  counts[7] = counts[8] = 1;
  setClassCounts(*model, counts);
  const auto flag = [&](int kind, int s) { model->ruleFlags[0][kind][s] = 1; };
  flag(RuleMorningOnly, Chinese);
  flag(RuleOncePerDay, Chinese);
  for (const int kind : {RuleOncePerDay, RuleOncePerHalfDay, RuleDoublePeriod}) flag(kind, Maths);
  flag(RuleNotFirstMorning, Sports);
  flag(RuleNotLastAfternoon, Sports);
  flag(RuleOnlyLastAfternoon, ClassMeeting);
  flag(RuleAfternoonOnly, English);

  auto& first = model->curriculumSchemes[0].periods[7];
  first[Chinese] = 5, first[Maths] = 6, first[Sports] = 3, first[ClassMeeting] = 1, first[Music] = 3, first[English] = 1;
  auto& second = model->curriculumSchemes[0].periods[8];
  second[Music] = 1, second[Maths] = 1;
  const std::pair<int, int> teachers[] = {{Chinese, 1}, {Maths, 2}, {Sports, 3}, {ClassMeeting, 1}, {Music, 4}, {English, 5}};
  for (const auto& [s, m] : teachers) model->assignment[s][0] = static_cast<std::uint8_t>(m);
  model->assignment[Music][1] = 4;
  model->assignment[Maths][1] = 6;
  model->teachers[4].name = QStringLiteral("王秀英");

  const auto put = [&](int c, int t, int s) {
    model->slotSubject[t][c] = static_cast<std::uint8_t>(s);
    model->slotTeacher[t][c] = model->assignment[s][c];
  };
  for (int d = 0; d < 5; ++d) put(0, d * 7 + 3, Chinese);
  for (const int t : {1, 2, 8, 15, 22, 29}) put(0, t, Maths);  // a double on Monday morning
  for (const int t : {4, 11, 18}) put(0, t, Sports);
  for (const int t : {12, 13, 19}) put(0, t, Music);
  put(0, 27, English);
  put(0, 34, ClassMeeting);
  setPreset(*model, 0, 13, Music);
  model->slotTeacher[13][0] = 4;
  setPreset(*model, 0, 20, kSubjectNA);
  put(1, 7, Music);
  put(1, 0, Maths);
  return model;
}

TEST(TimetableMoves, EachTargetIsJudgedWithItsReason) {
  struct Case {
    const char* what;
    int from, to;
    TargetKind kind;
    const char* reason;
  };
  const Case cases[] = {
      {"free slot", 12, 26, TargetKind::Move, ""},
      {"its own slot", 12, 12, TargetKind::Origin, ""},
      {"teacher busy", 12, 7, TargetKind::Illegal, "王秀英 此时在 初二<1> 上课"},
      {"class busy: swap", 19, 18, TargetKind::Swap, ""},
      {"morning only", 3, 5, TargetKind::Illegal, "语文 只能排于上午"},
      {"afternoon only", 27, 21, TargetKind::Illegal, "英语 只能排于下午"},
      {"not first morning", 4, 21, TargetKind::Illegal, "体育 不得排于上午第一节"},
      {"not last afternoon", 4, 6, TargetKind::Illegal, "体育 不得排于下午最后一节"},
      {"only last afternoon", 34, 33, TargetKind::Illegal, "班会 只能排于下午最后一节"},
      {"once a day where possible", 10, 0, TargetKind::Discouraged, "本班星期一已有语文（每日尽可能不重复）"},
      {"never three a day", 19, 9, TargetKind::Illegal, "本班星期二已有两节音乐"},
      {"once a half-day", 1, 0, TargetKind::Illegal, "本班星期一上午已有数学（每半日不能重复）"},
      {"a second double period", 8, 23, TargetKind::Illegal, "本班星期四上午已有数学（每半日不能重复）"},
      {"kept free", 12, 20, TargetKind::Illegal, "预设不排"},
      {"onto a preset", 12, 13, TargetKind::Illegal, "固定预设不能移动"},
      {"a preset itself", 13, 26, TargetKind::Illegal, "固定预设不能移动"},
      {"not a teaching slot", 12, 35, TargetKind::Illegal, "非上课时间"},
      {"nothing to move", 0, 26, TargetKind::Illegal, "此处没有课"},
      {"swap breaks the other lesson's rule", 4, 3, TargetKind::Illegal, "对调后语文 只能排于上午"},
  };
  const auto model = smallSchool();
  ASSERT_EQ(timetableProblems(*model), QStringList());
  const TimetableMoves moves(*model);
  for (const Case& test : cases) {
    SCOPED_TRACE(test.what);
    const TargetVerdict v = moves.verdict(0, test.from, test.to);
    EXPECT_EQ(v.kind, test.kind);
    EXPECT_EQ(v.reason, QString::fromUtf8(test.reason));
    const LessonTargets all = moves.legalTargets(0, test.from);
    EXPECT_EQ(all.targets[static_cast<std::size_t>(test.to)].kind, v.kind);
    EXPECT_EQ(all.targets[static_cast<std::size_t>(test.to)].reason, v.reason);
  }
}

// A teacher's unavailable slots and their group's activities, and a venue at
// its limit, refuse a move with what stands in the way.
TEST(TimetableMoves, TeacherTimesAndVenuesRefuseAMove) {
  auto model = smallSchool();
  model->teachers[4].unavailable = RepairPlan::dayOf(3 * 7);  // all of Thursday
  model->teachers[4].subject = Music;
  model->activities.push_back({QStringLiteral("音乐教研"), Music, slotBit(32)});
  model->curriculumSchemes[0].periods[8][Sports] = 1;
  model->assignment[Sports][1] = 7;
  model->slotSubject[5][1] = Sports;
  model->slotTeacher[5][1] = 7;
  model->venueLimits.push_back({Sports, 1});
  ASSERT_EQ(timetableProblems(*model), QStringList());

  struct Case {
    const char* what;
    int from, to;
    TargetKind kind;
    const char* reason;
  };
  const Case cases[] = {
      {"a day the teacher keeps free", 12, 26, TargetKind::Illegal, "王秀英 周四全天不排课"},
      {"the group's activity", 12, 32, TargetKind::Illegal, "王秀英 周五下午第一节有音乐教研"},
      {"a free slot of the teacher", 12, 33, TargetKind::Move, ""},
      {"the playground is taken", 4, 5, TargetKind::Illegal, "体育 场地每节最多 1 个班"},
      {"the playground is free", 4, 9, TargetKind::Move, ""},
  };
  const TimetableMoves moves(*model);
  for (const Case& test : cases) {
    SCOPED_TRACE(test.what);
    const TargetVerdict v = moves.verdict(0, test.from, test.to);
    EXPECT_EQ(v.kind, test.kind);
    EXPECT_EQ(v.reason, QString::fromUtf8(test.reason));
  }
  // The swap that would bring 王秀英 into Thursday is refused as well.
  EXPECT_EQ(moves.verdict(0, 27, 12).reason, QStringLiteral("对调后王秀英 周四全天不排课"));
  // With room for two classes, the playground takes the second.
  model->venueLimits.front().maxClasses = 2;
  EXPECT_EQ(TimetableMoves(*model).verdict(0, 4, 5).kind, TargetKind::Move);
}

// A swap sends the other lesson's teacher to the selected lesson's slot: she
// must be free there too.
TEST(TimetableMoves, SwapChecksTheOtherTeacher) {
  auto model = smallSchool();
  model->slotSubject[7][0] = Maths;  // Tuesday's 数学 one period earlier, beside 王秀英's class 1 lesson
  model->slotTeacher[7][0] = 2;
  model->slotSubject[8][0] = 0;
  model->slotTeacher[8][0] = 0;
  const TimetableMoves moves(*model);
  const TargetVerdict v = moves.verdict(0, 7, 12);  // 音乐 would go to slot 7
  EXPECT_EQ(v.kind, TargetKind::Illegal);
  EXPECT_EQ(v.reason, QStringLiteral("对调后 王秀英 星期二上午第一节在 初二<1> 上课"));
}

TEST(TimetableMoves, TwoStepFreesTheBusyTeacher) {
  auto model = smallSchool();
  TimetableMoves moves(*model);
  ASSERT_EQ(moves.verdict(0, 12, 7).busyClass, 1);
  const auto change = moves.planTwoStep(0, 12, 7);
  ASSERT_TRUE(change.has_value());
  EXPECT_EQ(model->slotSubject[7][1], Music);  // planning leaves the model alone
  moves.apply(*change);
  EXPECT_EQ(model->slotSubject[7][0], Music);
  EXPECT_NE(model->slotSubject[7][1], Music);
  EXPECT_EQ(timetableProblems(*model), QStringList());
  EXPECT_FALSE(moves.planTwoStep(0, 3, 5).has_value());  // blocked by a rule, not a teacher
}

// The school scheduled by a whole run with one worker.
bool schedule(SchoolModel& model, std::uint64_t seed) {
  SchedulerRun run(std::make_shared<const SchedulerInput>(model), seed, 1);
  run.start();
  run.wait();
  const SchedulerRun::Snapshot last = run.latest();
  if (last.state != SchedulerRun::State::Completed) return false;
  last.timetable.applyTo(model);
  return true;
}

std::unique_ptr<SchoolModel> scheduledSchool(int which) {
  auto model = which == 0 ? buildSchool(SchoolSize::S) : feasibleSchool(static_cast<std::uint64_t>(which));
  if (!schedule(*model, 7 + static_cast<std::uint64_t>(which))) return nullptr;
  return model;
}

// Starting from a sound timetable, a target is legal exactly when making the
// move leaves the validator silent; legal moves chained at random keep it so.
TEST(TimetableMoves, LegalIsWhatTheValidatorAccepts) {
  for (int which = 0; which <= 8; ++which) {
    SCOPED_TRACE(which);
    const auto model = scheduledSchool(which);
    ASSERT_TRUE(model);
    ASSERT_EQ(timetableProblems(*model), QStringList());
    TimetableMoves moves(*model);
    std::mt19937_64 random(static_cast<std::uint64_t>(which));
    int made = 0;
    for (int step = 0; step < 60; ++step) {
      const int c = static_cast<int>(random() % static_cast<std::uint64_t>(model->classCount));
      const int from = static_cast<int>(random() % kWeekSlots);
      const LessonTargets all = moves.legalTargets(c, from);
      if (!all.refusal.isEmpty()) continue;
      std::vector<int> legal;
      for (int to = 0; to < kWeekSlots; ++to) {
        const TargetVerdict& v = all.targets[static_cast<std::size_t>(to)];
        if (v.kind == TargetKind::Origin) continue;
        if (v.legal()) legal.push_back(to);
        if (model->slotSubject[to][c] == model->slotSubject[from][c] &&
            model->slotTeacher[to][c] == model->slotTeacher[from][c])
          continue;  // the same lesson there: a swap would change nothing
        SchoolModel tried = *model;
        std::swap(tried.slotSubject[from][c], tried.slotSubject[to][c]);
        std::swap(tried.slotTeacher[from][c], tried.slotTeacher[to][c]);
        const bool sound = timetableProblems(tried).isEmpty();
        ASSERT_EQ(v.legal(), sound && timetableNotes(tried).isEmpty())
            << "class " << c << " " << from << "->" << to << " " << v.reason.toStdString() << " / "
            << timetableProblems(tried).join(u'|').toStdString();
        // Amber only where 每日尽可能不重复 alone stands in the way.
        ASSERT_EQ(v.kind == TargetKind::Discouraged, sound && !timetableNotes(tried).isEmpty()) << v.reason.toStdString();
      }
      if (legal.empty()) continue;
      const auto change = moves.planMove(c, from, legal[random() % legal.size()]);
      ASSERT_TRUE(change.has_value());
      moves.apply(*change);
      ++made;
      ASSERT_EQ(timetableProblems(*model), QStringList()) << change->description.toStdString();
    }
    EXPECT_GT(made, 5);
  }
}

// A move that breaks only 每日尽可能不重复 is made only when accepted.
TEST(TimetableMoves, ADiscouragedMoveNeedsAcceptance) {
  auto model = smallSchool();
  TimetableMoves moves(*model);
  EXPECT_FALSE(moves.planMove(0, 10, 0).has_value());
  const auto change = moves.planMove(0, 10, 0, true);
  ASSERT_TRUE(change.has_value());
  moves.apply(*change);
  EXPECT_EQ(timetableProblems(*model), QStringList());
  EXPECT_EQ(timetableNotes(*model).size(), 1);
}

// A lesson the week lacks: free slots take it, a slot whose lesson can step
// aside first takes it in two steps, and the rules judge it as they judge a move.
TEST(TimetableMoves, AMissingLessonIsPlacedByTheRules) {
  auto model = smallSchool();
  model->slotSubject[24][0] = model->slotTeacher[24][0] = 0;  // Thursday's 语文 taken out
  EXPECT_EQ(missingLessons(*model), (std::vector<MissingLesson>{{0, Chinese, 1, 1}}));
  TimetableMoves moves(*model);
  const LessonTargets all = moves.placementTargets(0, Chinese);
  const auto at = [&](int slot) { return all.targets[static_cast<std::size_t>(slot)]; };
  EXPECT_EQ(at(21).kind, TargetKind::Move);
  EXPECT_EQ(at(0).kind, TargetKind::Discouraged);
  EXPECT_EQ(at(0).reason, QStringLiteral("本班星期一已有语文（每日尽可能不重复）"));
  EXPECT_EQ(at(26).kind, TargetKind::Illegal);
  EXPECT_EQ(at(26).reason, QStringLiteral("语文 只能排于上午"));
  EXPECT_EQ(at(22).kind, TargetKind::Swap);  // Thursday's 数学 steps aside
  for (int t = 0; t < kWeekSlots; ++t) EXPECT_EQ(moves.placeVerdict(0, Chinese, t).legal(), at(t).kind == TargetKind::Move) << t;

  const auto room = moves.planPlace(0, Chinese, 22);
  ASSERT_TRUE(room.has_value());
  EXPECT_EQ(model->slotSubject[22][0], Maths);  // planning leaves the model alone
  moves.apply(*room);
  EXPECT_EQ(model->slotSubject[22][0], Chinese);
  EXPECT_EQ(timetableProblems(*model), QStringList());
  EXPECT_TRUE(missingLessons(*model).empty());
}

// Over incomplete timetables: a place is green exactly when putting the
// lesson there leaves the validator with nothing new to say but the count.
TEST(TimetableMoves, PlacingAgreesWithTheValidator) {
  const auto withoutCounts = [](const SchoolModel& m, bool notes = false) {
    QStringList lines;
    for (const Finding& f : timetableFindings(m))
      if (f.kind != Finding::Kind::PeriodCount && f.note() == notes) lines << f.text;
    return lines;
  };
  const auto added = [](const QStringList& now, const QStringList& before) {
    QStringList fresh;
    for (const QString& line : now)
      if (!before.contains(line)) fresh << line;
    return fresh;
  };
  for (int which = 0; which <= 4; ++which) {
    SCOPED_TRACE(which);
    auto model = scheduledSchool(which);
    ASSERT_TRUE(model);
    std::mt19937_64 random(static_cast<std::uint64_t>(which) + 100);
    for (int n = 0; n < 12; ++n) {  // lessons taken out at random
      const int c = static_cast<int>(random() % static_cast<std::uint64_t>(model->classCount));
      const int t = static_cast<int>(random() % kWeekSlots);
      if (model->slotPreset[t][c] != 0) continue;
      model->slotSubject[t][c] = model->slotTeacher[t][c] = 0;
    }
    const std::vector<MissingLesson> missing = missingLessons(*model);
    ASSERT_FALSE(missing.empty());
    TimetableMoves moves(*model);
    int placed = 0;
    for (const MissingLesson& lesson : missing) {
      const LessonTargets all = moves.placementTargets(lesson.classIndex, lesson.subject);
      for (int to = 0; to < kWeekSlots; ++to) {
        const TargetVerdict& v = all.targets[static_cast<std::size_t>(to)];
        if (model->slotSubject[to][lesson.classIndex] != 0) {
          if (v.kind != TargetKind::Swap) continue;
          SchoolModel tried = *model;
          TimetableMoves trial(tried);
          const auto change = trial.planPlace(lesson.classIndex, lesson.subject, to);
          ASSERT_TRUE(change.has_value());
          trial.apply(*change);
          ASSERT_EQ(withoutCounts(tried), QStringList()) << change->description.toStdString();
          continue;
        }
        SchoolModel tried = *model;
        tried.slotSubject[to][lesson.classIndex] = static_cast<std::uint8_t>(lesson.subject);
        tried.slotTeacher[to][lesson.classIndex] = static_cast<std::uint8_t>(lesson.teacher);
        const QStringList problems = withoutCounts(tried);
        // Lessons taken out may leave notes behind; only new ones count.
        const bool sound = problems.isEmpty() && added(withoutCounts(tried, true), withoutCounts(*model, true)).isEmpty();
        ASSERT_EQ(v.kind == TargetKind::Move, sound) << to << " " << v.reason.toStdString() << " / " << problems.join(u'|').toStdString();
        ASSERT_EQ(v.kind == TargetKind::Discouraged, problems.isEmpty() && !sound) << to;
      }
      for (int to = 0; to < kWeekSlots; ++to)
        if (all.targets[static_cast<std::size_t>(to)].legal()) {
          if (const auto change = moves.planPlace(lesson.classIndex, lesson.subject, to)) {
            moves.apply(*change);
            ++placed;
          }
          break;
        }
      ASSERT_EQ(withoutCounts(*model), QStringList());
    }
    EXPECT_GT(placed, 0);
  }
}

// A chain of up to three steps reaches a slot no single move or swap can:
// every step is judged on the week the one before left, so the end is sound.
TEST(TimetableMoves, ChainsReachWhatOneMoveCannot) {
  int chains = 0;
  for (int which = 0; which <= 4; ++which) {
    SCOPED_TRACE(which);
    const auto model = scheduledSchool(which);
    ASSERT_TRUE(model);
    TimetableMoves moves(*model);
    std::mt19937_64 random(static_cast<std::uint64_t>(which) + 7);
    for (int tries = 0; tries < 40; ++tries) {
      const int c = static_cast<int>(random() % static_cast<std::uint64_t>(model->classCount));
      const int from = static_cast<int>(random() % kWeekSlots);
      const int to = static_cast<int>(random() % kWeekSlots);
      if (!moves.moveRefusal(c, from).isEmpty() || moves.verdict(c, from, to).legal() || from == to) continue;
      const SchoolModel before = *model;
      const auto chain = moves.planChain(c, from, to);
      ASSERT_EQ(model->slotSubject, before.slotSubject);  // planning leaves the model alone
      ASSERT_EQ(model->slotTeacher, before.slotTeacher);
      if (!chain) continue;
      SchoolModel tried = *model;
      TimetableMoves trial(tried);
      trial.apply(*chain);
      EXPECT_EQ(tried.slotSubject[to][c], model->slotSubject[from][c]) << chain->description.toStdString();
      EXPECT_EQ(timetableProblems(tried), QStringList()) << chain->description.toStdString();
      EXPECT_EQ(timetableNotes(tried), QStringList());
      ++chains;
    }
  }
  EXPECT_GT(chains, 3);
}

TEST(TimetableMoves, RevertAndApplyRestoreTheTimetableByteForByte) {
  const auto model = scheduledSchool(0);
  ASSERT_TRUE(model);
  const SchoolModel original = *model;
  TimetableMoves moves(*model);
  std::vector<TimetableChange> done;
  const auto perform = [&](TimetableChange change) {
    moves.apply(change);
    done.push_back(std::move(change));
  };
  std::mt19937_64 random(3);
  for (int step = 0; step < 80; ++step) {
    const int c = static_cast<int>(random() % static_cast<std::uint64_t>(model->classCount));
    const int from = static_cast<int>(random() % kWeekSlots);
    if (random() % 8 == 0) {
      if (auto change = moves.planFix(c, from)) perform(std::move(*change));
      continue;
    }
    const LessonTargets all = moves.legalTargets(c, from);
    for (int to = 0; to < kWeekSlots; ++to)
      if (all.targets[static_cast<std::size_t>(to)].legal()) {
        perform(*moves.planMove(c, from, to));
        break;
      }
  }
  const SchoolModel changed = *model;
  ASSERT_NE(changed.slotSubject, original.slotSubject);
  for (auto it = done.rbegin(); it != done.rend(); ++it) moves.revert(*it);
  EXPECT_EQ(model->slotSubject, original.slotSubject);
  EXPECT_EQ(model->slotTeacher, original.slotTeacher);
  EXPECT_EQ(model->slotPreset, original.slotPreset);
  for (const TimetableChange& change : done) moves.apply(change);
  EXPECT_EQ(model->slotSubject, changed.slotSubject);
  EXPECT_EQ(model->slotTeacher, changed.slotTeacher);
  EXPECT_EQ(model->slotPreset, changed.slotPreset);
  // The index followed: the same verdicts as one built afresh.
  const TimetableMoves fresh(*model);
  for (int c = 0; c < model->classCount; ++c)
    for (int t = 0; t < kWeekSlots; t += 5)
      for (int to = 0; to < kWeekSlots; ++to)
        ASSERT_EQ(moves.verdict(c, t, to).reason, fresh.verdict(c, t, to).reason);
}

TEST(TimetableMoves, FixingALessonWritesThePresetThroughAndARunKeepsIt) {
  auto model = smallSchool();
  QTemporaryDir folder;
  DataFiles files(folder.path());
  ASSERT_TRUE(files.openAll().allWritable());
  TimetableMoves moves(*model);

  EXPECT_EQ(moves.fixRefusal(0, 13), QStringLiteral("这节课已经固定"));
  EXPECT_EQ(moves.fixRefusal(0, 0), QStringLiteral("此处没有课"));
  ASSERT_TRUE(moves.fixRefusal(0, 12).isEmpty());
  const auto fix = moves.planFix(0, 12);
  ASSERT_TRUE(fix.has_value());
  moves.apply(*fix);
  ASSERT_TRUE(writePresetCells(files, *model, fix->presetCells()));
  const qint64 offset = 12;  // class 0, slot 12
  EXPECT_EQ(files.readByte(DataFiles::Prec, offset), Music);
  EXPECT_EQ(files.readByte(DataFiles::Pyrec, offset), Music);
  EXPECT_EQ(moves.verdict(0, 12, 26).reason, QStringLiteral("固定预设不能移动"));
  EXPECT_EQ(timetableProblems(*model), QStringList());
  EXPECT_EQ(SchedulerInput(*model).initialSubjects()[0 * kWeekSlots + 12], Music);

  moves.revert(*fix);
  ASSERT_TRUE(writePresetCells(files, *model, fix->presetCells()));
  EXPECT_EQ(files.readByte(DataFiles::Pyrec, offset), 0);
  EXPECT_EQ(model->slotSubject[12][0], Music);
  EXPECT_EQ(model->slotPreset[12][0], 0);
}

}  // namespace
