/*
 * Runs the improver on the timetable of a school document and writes the result out. Options and
 * the target path are checked before the document is loaded, so a typing mistake costs no search
 * time. The improver works from the loaded model, and its result goes into a session as one edit.
 * Quality is measured before and after with the same weights, which makes the two sets of printed
 * figures comparable.
 */
#include "arguments.h"
#include "commands.h"

#include "regularfile.h"
#include "schooldocument.h"
#include "schoolsession.h"
#include "timetableimprover.h"
#include "timetablequality.h"

#include <QElapsedTimer>

#include <thread>

namespace kelvora {

namespace {

const QString kImproveUsage = QStringLiteral(
    "Usage: kelvora-cli improve SCHOOL --out SCHOOL2 [--seed N] [--steps N] [--threads N]\n"
    "用法：kelvora-cli improve 学校文件 --out 新学校文件 [--seed 种子] [--steps 步数] [--threads 线程数]\n"
    "\n"
    "优化课表: improves the timetable of SCHOOL (fewer free periods between a teacher's\n"
    "lessons, no long runs, even days, subjects spread over the week, parallel classes in\n"
    "step) and writes it to SCHOOL2. Every rule, limit, preset and fixed lesson is kept.\n"
    "The same seed and steps give the same timetable on any machine and any thread count.\n"
    "优化课表（减少空堂、连上不超过 3 节、每天课时均衡、同科分散、平行班进度一致），结果写入新学校文件；\n"
    "所有排课规则、教师限制、预排和固定的课都保持不变。相同的种子和步数总得到相同的课表。\n"
    "\n"
    "  --out SCHOOL2  the school document to write (may be SCHOOL) / 要写入的学校文件（可以与原文件相同）\n"
    "  --seed N       random seed (default 1) / 随机种子（默认 1）\n"
    "  --steps N      steps of each of the two searches (default 6000 per class) / 每轮搜索的步数（默认每班 6000 步）\n"
    "  --threads N    1 or 2 (default: the cores, at most 2) / 线程数 1 或 2（默认按处理器核数，最多 2）\n"
    "\n"
    "Exit status / 退出状态: 0 written / 已写入; 1 no timetable, or SCHOOL2 could not be written /\n"
    "没有课表或写入失败; 2 bad input / 输入有误\n");

}  // namespace

int improveCommand(const QStringList& arguments) {
  Arguments args({QStringLiteral("--out"), QStringLiteral("--seed"), QStringLiteral("--steps"), QStringLiteral("--threads")}, {});
  if (!args.parse(arguments)) return usage(kImproveUsage, args.error());
  if (args.helpWanted()) return usage(kImproveUsage);
  if (args.positional().size() != 1)
    return usage(kImproveUsage, args.positional().isEmpty() ? QStringLiteral("缺少学校文件")
                                                            : QStringLiteral("只能给出一个学校文件"));
  const auto out = args.value(QStringLiteral("--out"));
  if (!out || out->isEmpty()) return usage(kImproveUsage, QStringLiteral("缺少 --out 学校文件"));
  ImproveOptions options;
  // hardware_concurrency may return 0 when the number of cores is unknown. The clamp makes that 1,
  // and makes 8 cores 2.
  options.threads = static_cast<int>(std::clamp(std::thread::hardware_concurrency(), 1u, 2u));
  if (const auto text = args.value(QStringLiteral("--seed"))) {
    bool ok = false;
    // Without --seed the value already in ImproveOptions stands; it is printed at the end either
    // way, so a run can be repeated.
    options.seed = text->toULongLong(&ok);
    if (!ok) return usage(kImproveUsage, QStringLiteral("--seed 应为不小于 0 的整数：%1").arg(*text));
  }
  if (const auto text = args.value(QStringLiteral("--steps"))) {
    bool ok = false;
    options.steps = text->toULongLong(&ok);
    // 0 is refused and does not stand for the default; the default is had by leaving the option
    // out.
    if (!ok || options.steps == 0 || options.steps > 1'000'000'000ull)
      return usage(kImproveUsage, QStringLiteral("--steps 应为 1 到 1000000000 之间的整数：%1").arg(*text));
  }
  if (const auto text = args.value(QStringLiteral("--threads"))) {
    bool ok = false;
    options.threads = text->toInt(&ok);
    if (!ok || options.threads < 1 || options.threads > 2)
      return usage(kImproveUsage, QStringLiteral("--threads 应为 1 或 2：%1").arg(*text));
  }
  if (const QString problem = replaceTargetProblem(*out); !problem.isEmpty()) {
    printError(QStringLiteral("--out：") + problem);
    return ExitBadInput;
  }

  const auto document = loadSchool(args.positional().first());
  if (!document) return ExitBadInput;
  if (!document->hasTimetable) {
    printError(QStringLiteral("学校文件中没有课表：请先排课（kelvora-cli schedule）"));
    return ExitFailure;
  }
  const TimetableQuality before = measureQuality(document->model, options.weights);
  QElapsedTimer clock;
  // The time covers building the improver and running it, but not loading the school or measuring
  // its quality.
  clock.start();
  TimetableImprover improver(document->model, options);
  const ImproveResult result = improver.run();
  const qint64 elapsed = clock.elapsed();

  SchoolSession session;
  session.load(*document, false);
  // The flag is set in the same edit as the timetable, so the session does not hold one without
  // the other.
  session.edit(QStringLiteral("优化课表"), [&](SchoolDocument& d) {
    result.timetable.applyTo(d.model);
    d.model.timetableEdited = true;
  });
  const TimetableQuality after = measureQuality(session.school().model, options.weights);

  printOut(QStringLiteral("优化课表：种子 %1，%2 步，用时 %3 秒，改动 %4 处")
               .arg(options.seed)
               .arg(result.steps)
               .arg(static_cast<double>(elapsed) / 1000.0, 0, 'f', 2)
               .arg(result.changedCells));
  const QStringList was = before.summaryLines(), is = after.summaryLines();
  // Lines are paired by position, and the shorter list ends the loop, so neither is read past its
  // end. Each line is cut at its first full-width colon: "A：12" and "A：9" print as "A：12 → 9".
  for (int i = 0; i < was.size() && i < is.size(); ++i) {
    const QString name = was[i].section(u'：', 0, 0);
    printOut(QStringLiteral("%1：%2 → %3").arg(name, was[i].section(u'：', 1), is[i].section(u'：', 1)));
  }
  // The source has been read by now, so --out may name the same file.
  return writeSchool(session.school(), *out, QStringLiteral("已写入学校文件：%1").arg(*out));
}

}  // namespace kelvora
