/*
 * Runs the automatic scheduler on a school document and reports how the run ended. Arguments and
 * the output place are checked first, then the school is loaded and must pass the checks before a
 * run. The run works in the background while this thread polls it and enforces the time limit;
 * after it has ended, one snapshot supplies the messages, the exit status and the timetable. A
 * complete timetable, or a partial one on request, is entered into a copy of the school held by a
 * session and written out.
 */
#include "arguments.h"
#include "commands.h"

#include "prerunchecks.h"
#include "regularfile.h"
#include "schedulerrun.h"
#include "schoolsession.h"
#include "schooldocument.h"
#include "teachingunits.h"

#include <algorithm>
#include <chrono>
#include <optional>
#include <thread>

namespace kelvora {

namespace {

const QString kScheduleUsage = QStringLiteral(
    "Usage: kelvora-cli schedule SCHOOL [--seed N] [--threads N] [--time-limit SECONDS] [--out FILE]\n"
    "                                   [--keep-partial]\n"
    "用法：kelvora-cli schedule 学校文件 [--seed 种子] [--threads 线程数] [--time-limit 秒数] [--out 输出文件]\n"
    "                                    [--keep-partial]\n"
    "\n"
    "Runs the checks before a run on the school document SCHOOL, then the scheduler.\n"
    "Questions of the checks are printed and answered yes; a refusal ends the command.\n"
    "Without --time-limit the run ends by itself: complete, failed, or with the lessons\n"
    "that could not be placed listed. With it the search goes on until the timetable is\n"
    "complete, proven impossible, or the time is up.\n"
    "The run ends with one of: 排课完成 (complete); 无法完成 (impossible, with the proof);\n"
    "未在时限内完成 (the time ran out, with the lessons still missing); 排课未完成 (the\n"
    "search without a time limit gave up; give it time with --time-limit).\n"
    "对学校文件运行排课前检查，再自动排课。检查提出的问题一律回答“是”；检查不通过则结束。\n"
    "不限时也会自行结束：排完、失败，或列出排不下的课。限时则一直尝试，直到排完、证明无法完成或到时。\n"
    "\n"
    "  --seed N              first random seed (default: from the clock); the same seed\n"
    "                        gives the same timetable, whatever the threads\n"
    "                        随机种子（默认取自时钟）；种子相同，课表就相同，与线程数无关\n"
    "  --threads N           worker threads, 0 = one per core (default 0)\n"
    "                        工作线程数，0 表示每个处理器核心一个（默认 0）\n"
    "  --time-limit SECONDS  stop the run after this many seconds (default: no limit)\n"
    "                        排课超过此秒数即停止（默认不限时）\n"
    "  --out FILE            when the timetable is complete, write the school with it to FILE\n"
    "                        课表完成后，把学校连同课表写入此文件\n"
    "  --keep-partial        with --out: write an incomplete timetable too (the fullest found),\n"
    "                        to be finished by hand\n"
    "                        与 --out 同用：未排完时也写入（找到的最完整的课表），以便手工补排\n"
    "\n"
    "Exit status / 退出状态:\n"
    "  0 complete / 课表完成\n"
    "  1 无法完成: the checks refused the run or the timetable is proven impossible; or the\n"
    "    run without a time limit gave up; or --out could not be written\n"
    "    无法完成（排课前检查不通过或证明排不下），不限时的排课未完成，或输出文件写入失败\n"
    "  2 bad input / 输入有误\n"
    "  3 未在时限内完成: the time limit ended the run / 超过时限而停止\n");

QString seconds(std::chrono::milliseconds elapsed) { return secondsText(elapsed); }

// The checks before a run, with the teacher grid's rows taken from the model:
// teachers in number order, each with the weekly periods the assignment gives
// them. Returns whether the run may start.
bool passesChecks(const SchoolModel& model) {
  // Indexed by teacher number, which starts at 1, so the loop below starts there as well.
  const auto loads = teacherLoads(model);
  std::vector<TeacherRow> rows;
  // The clamp bounds the count taken from the document: a negative count gives no rows, and one
  // above kMaxTeachers gives kMaxTeachers rows.
  for (int t = 1; t <= std::clamp(model.teacherCount, 0, kMaxTeachers); ++t)
    rows.push_back({t, loads[t].main + loads[t].minor});
  const auto messages = preRunMessages(model, rows, teachingUnitCount(model));
  // The callback answers yes to refusals too, so its answer does not separate them from questions.
  // Whether the run may start is what walkPreRunMessages returns.
  return walkPreRunMessages(messages, [](const PreRunMessage& message) {
    if (message.question) {
      printOut(QStringLiteral("提示：%1 —— 是").arg(message.text));
    } else {
      printError(QStringLiteral("无法完成：") + message.text);
    }
    return PreRunAnswer::Yes;
  });
}

}  // namespace

int scheduleCommand(const QStringList& arguments) {
  Arguments args({QStringLiteral("--seed"), QStringLiteral("--threads"), QStringLiteral("--time-limit"),
                  QStringLiteral("--out")},
                 {QStringLiteral("--keep-partial")});
  if (!args.parse(arguments)) return usage(kScheduleUsage, args.error());
  if (args.helpWanted()) return usage(kScheduleUsage);
  if (args.positional().size() != 1)
    return usage(kScheduleUsage, args.positional().isEmpty() ? QStringLiteral("缺少学校文件")
                                                             : QStringLiteral("只能给出一个学校文件"));

  // The clock supplies the seed when none is given. The seed is printed before the run, so a run
  // started without --seed can be repeated by passing that number.
  std::uint64_t seed = SchedulerRun::clockSeed();
  if (const auto text = args.value(QStringLiteral("--seed"))) {
    bool ok = false;
    seed = text->toULongLong(&ok);
    if (!ok) return usage(kScheduleUsage, QStringLiteral("--seed 应为不小于 0 的整数：%1").arg(*text));
  }
  int threads = 0;
  if (const auto text = args.value(QStringLiteral("--threads"))) {
    bool ok = false;
    threads = text->toInt(&ok);
    if (!ok || threads < 0 || threads > 256)
      return usage(kScheduleUsage, QStringLiteral("--threads 应为 0 到 256 之间的整数：%1").arg(*text));
  }
  std::optional<std::chrono::milliseconds> limit;
  if (const auto text = args.value(QStringLiteral("--time-limit"))) {
    bool ok = false;
    const double s = text->toDouble(&ok);
    // Written as !(s > 0) because a comparison with NaN is false: this form refuses NaN, while s
    // <= 0 would let it through. The upper bound keeps the conversion to milliseconds far inside
    // the range of long long.
    if (!ok || !(s > 0) || s > 1e7)
      return usage(kScheduleUsage, QStringLiteral("--time-limit 应为大于 0 的秒数：%1").arg(*text));
    // Fractions of a second count: 2.5 becomes 2500 ms. A value such as 0.0004 would be cut to 0
    // ms, so it is raised to 1 ms to keep the limit positive.
    limit = std::chrono::milliseconds(std::max<long long>(1, static_cast<long long>(s * 1000.0)));
  }

  // A timetable that cannot be written is lost: the place is checked before
  // the run, not after it.
  const auto out = args.value(QStringLiteral("--out"));
  if (out) {
    if (const QString problem = replaceTargetProblem(*out); !problem.isEmpty()) {
      printError(QStringLiteral("--out：") + problem);
      return ExitBadInput;
    }
  }

  const bool keepPartial = args.flag(QStringLiteral("--keep-partial"));
  // A partial timetable has nowhere to go without --out, so this is refused as a usage error
  // before the school is loaded.
  if (keepPartial && !out) return usage(kScheduleUsage, QStringLiteral("--keep-partial 需要与 --out 同用"));

  auto document = loadSchool(args.positional().first());
  if (!document) return ExitBadInput;
  // Refers into document, which must stay alive and unchanged while model is in use; the finished
  // timetable is applied to the session's school, not to this one.
  const SchoolModel& model = document->model;

  if (!passesChecks(model)) return ExitFailure;

  // The input is built from the model before the start and shared as const, so the scheduler works
  // on that object and not on the document.
  SchedulerRun run(std::make_shared<const SchedulerInput>(model), seed, threads);
  // Time given is time to use: the search keeps going until it is up.
  run.setPersistent(limit.has_value());
  printOut(QStringLiteral("正在排课：种子 %1，%2 个线程").arg(seed).arg(run.threadCount()));
  const auto started = std::chrono::steady_clock::now();
  run.start();
  // Only finished() ends the loop. Reaching the limit calls timeUp() and goes on polling, so
  // timeUp() can be called again every 10 ms until the run has stopped. The steady clock keeps
  // changes of the system time out of the limit.
  while (!run.finished()) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    if (limit && std::chrono::steady_clock::now() - started >= *limit) run.timeUp();
  }
  // The snapshot is taken after wait(), so everything below describes the ended run and not a
  // moment in the middle of it.
  run.wait();
  const SchedulerRun::Snapshot s = run.latest();

  // How many lessons are missing, then each class and subject short of them,
  // and why: the count is the sum of the list.
  const auto printUnplaced = [&s] {
    // An entry can stand for several lessons: two entries with counts 2 and 1 are announced as 3
    // lessons, followed by two lines.
    int total = 0;
    for (const auto& lesson : s.unplacedLessons) total += lesson.count;
    printOut(QStringLiteral("有 %1 节课排不下：").arg(total));
    for (const auto& lesson : s.unplacedLessons) printOut(QStringLiteral("  ") + lesson.text);
  };
  const QString account = QStringLiteral("共尝试 %1 次，调整 %2 步，用时 %3 秒")
                              .arg(s.attempts).arg(s.repairSteps).arg(seconds(s.elapsed));
  int status = ExitSuccess;
  switch (s.state) {
    case SchedulerRun::State::Completed:
      // The number of repair steps is mentioned only when there were some.
      if (s.repairSteps > 0)
        printOut(QStringLiteral("排课完成：") + account);
      else
        printOut(QStringLiteral("排课完成：共尝试 %1 次，用时 %2 秒").arg(s.attempts).arg(seconds(s.elapsed)));
      break;
    case SchedulerRun::State::Failed:
      printOut(s.result.message);
      printOut(QStringLiteral("无法完成：排课失败，共尝试 %1 次，用时 %2 秒").arg(s.attempts).arg(seconds(s.elapsed)));
      // Returns at once, so a failed run writes no file, not even with --keep-partial.
      return ExitFailure;
    case SchedulerRun::State::Incomplete:
      // With a proof no further search can help, so the hint to try --time-limit appears only in
      // the other branch.
      if (s.proven) {
        printOut(QStringLiteral("无法完成：没有哪张课表排得下所有的课，") + account);
        if (!s.proof.isEmpty()) printOut(s.proof);
      } else {
        printOut(QStringLiteral("排课未完成：") + account + QStringLiteral("；可用 --time-limit 秒数 给出时间继续尝试"));
      }
      printUnplaced();
      status = ExitFailure;
      break;
    // Stopped and Running share the report for an expired limit, so all three states end with
    // ExitTimeLimit.
    case SchedulerRun::State::TimedOut:
    case SchedulerRun::State::Stopped:
    case SchedulerRun::State::Running:
      printOut(QStringLiteral("未在时限内完成（已到时限）：") + account);
      if (!s.unplacedLessons.empty()) printUnplaced();
      status = ExitTimeLimit;
      break;
  }

  // With --keep-partial the snapshot must also hold a timetable, since a run can end before it has
  // found one.
  if (out && (status == ExitSuccess || (keepPartial && s.hasTimetable))) {
    // The run's timetable is one edit of the school, as in the window; an
    // incomplete one is kept for finishing by hand.
    SchoolSession session;
    session.load(*document, false);
    // The flag must be set together with the lessons: the other commands look at hasTimetable
    // first and would turn the written school away without it.
    session.edit(QStringLiteral("电脑排课"), [&s](SchoolDocument& d) {
      s.timetable.applyTo(d.model);
      d.hasTimetable = true;
    });
    const int written = writeSchool(session.school(), *out, QStringLiteral("已写入学校文件：%1").arg(*out));
    // A failed write replaces the run's status. After a successful one the status stands, so a
    // partial timetable written after the time limit still returns ExitTimeLimit.
    if (written != ExitSuccess) return written;
  }
  return status;
}

}  // namespace kelvora
