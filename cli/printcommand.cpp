/*
 * Prints a school's timetable from the command line, either as one PDF or as a folder of PNG
 * pictures. The application object is created first, on an offscreen platform, and the command
 * refuses to work without a GUI application. Arguments are checked first, then the destination,
 * then the school is loaded, so bad input ends the command before any output is written. Class and
 * teacher timetables then share one path: a list of weeks is built from the model and handed, with
 * the heading, to the PDF or picture writer.
 */
#include "arguments.h"
#include "commands.h"

#include "regularfile.h"
#include "schooldocument.h"
#include "timetableprint.h"
#include "weekpictures.h"

#include <QFileInfo>
#include <QGuiApplication>

namespace kelvora {

namespace {

const QString kPrintUsage = QStringLiteral(
    "Usage: kelvora-cli print SCHOOL --classes|--teachers --to FILE.pdf|--png DIR [--name NAME] [--term spring|autumn]\n"
    "用法：kelvora-cli print 学校文件 --classes|--teachers --to 文件.pdf|--png 文件夹 [--name 学校名称] [--term spring|autumn]\n"
    "\n"
    "Prints the timetable of the school document SCHOOL to a PDF file, A4 landscape,\n"
    "one week a page: every class (--classes) or every teacher with lessons (--teachers).\n"
    "把学校文件的课表打印成 PDF 文件（A4 横向，每页一周）：所有班级或所有有课的教师。\n"
    "\n"
    "  --classes              one page per class / 每个班级一页\n"
    "  --teachers             one page per teacher / 每位教师一页\n"
    "  --to FILE.pdf          the PDF file to write / 要写入的 PDF 文件\n"
    "  --png DIR              instead of a PDF: one PNG picture per week (1600 pixels wide) in DIR,\n"
    "                         for phones and chat groups / 改为每周一张 PNG 图片（宽 1600 像素），写入该文件夹\n"
    "  --name NAME            the school's name in the heading (default: the document's) /\n"
    "                         页眉中的学校名称（默认取自学校文件）\n"
    "  --term spring|autumn   the term in the heading and its period times (default: the document's)\n"
    "                         页眉中的学期及其上课时间（默认取自学校文件）\n"
    "\n"
    "Exit status / 退出状态: 0 printed / 已打印; 1 no timetable, or the file could not be written /\n"
    "没有课表或文件无法写入; 2 bad input / 输入有误\n");

}  // namespace

std::unique_ptr<QCoreApplication> makePrintApplication(int& argc, char** argv) {
  // Printing lays out text with fonts, which needs Qt Gui but never a screen.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  // Qt reads the platform name while this object is constructed, so the variable must be set
  // before it. The application keeps the reference to argc, which must therefore outlive it.
  return std::make_unique<QGuiApplication>(argc, argv);
}

int printCommand(const QStringList& arguments) {
  Arguments args({QStringLiteral("--to"), QStringLiteral("--term"), QStringLiteral("--png"), QStringLiteral("--name")},
                 {QStringLiteral("--classes"), QStringLiteral("--teachers")});
  if (!args.parse(arguments)) return usage(kPrintUsage, args.error());
  if (args.helpWanted()) return usage(kPrintUsage);
  if (args.positional().size() != 1)
    return usage(kPrintUsage, args.positional().isEmpty() ? QStringLiteral("缺少学校文件")
                                                          : QStringLiteral("只能给出一个学校文件"));
  const bool classes = args.flag(QStringLiteral("--classes")), teachers = args.flag(QStringLiteral("--teachers"));
  // Equal flags mean that both were given or neither was; one test refuses both cases.
  if (classes == teachers) return usage(kPrintUsage, QStringLiteral("请给出 --classes 或 --teachers 之一"));
  const auto file = args.value(QStringLiteral("--to"));
  const auto pictures = args.value(QStringLiteral("--png"));
  if (file && pictures) return usage(kPrintUsage, QStringLiteral("--to 和 --png 只能给出一个"));
  if (pictures && pictures->isEmpty()) return usage(kPrintUsage, QStringLiteral("缺少 --png 图片文件夹"));
  // Past this line exactly one destination is set and it is not empty, which is what allows the
  // dereferences of pictures and file below.
  if (!pictures && (!file || file->isEmpty())) return usage(kPrintUsage, QStringLiteral("缺少 --to PDF 文件"));
  // Stays empty without --term, so that the heading can fall back to the document's own term.
  std::optional<int> term;
  if (const auto text = args.value(QStringLiteral("--term"))) {
    if (*text == QStringLiteral("spring")) term = 0;
    else if (*text == QStringLiteral("autumn")) term = 1;
    else return usage(kPrintUsage, QStringLiteral("--term 应为 spring 或 autumn：%1").arg(*text));
  }
  // The cast gives null both when there is no application and when it is a plain QCoreApplication,
  // which cannot lay out text.
  if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
    printError(QStringLiteral("打印需要图形库，无法启动"));
    return ExitBadInput;
  }

  if (pictures) {
    // The kind test below lets a missing path pass, so a dangling link gets its own test and
    // message first.
    if (isDanglingLink(*pictures)) {
      printError(QStringLiteral("--png：") + danglingLinkText(*pictures));
      return ExitBadInput;
    }
    // A missing folder is accepted here; anything else that exists must be a folder.
    if (const FileKind kind = fileKind(*pictures); kind != FileKind::Folder && kind != FileKind::Missing) {
      printError(QStringLiteral("--png：“%1”是%2，不是文件夹。请换一个图片文件夹。").arg(*pictures, fileKindName(kind)));
      return ExitBadInput;
    }
  } else if (const QString problem = replaceTargetProblem(*file); !problem.isEmpty()) {
    printError(QStringLiteral("--to：") + problem);
    return ExitBadInput;
  }

  const auto document = loadSchool(args.positional().first());
  if (!document) return ExitBadInput;
  if (!document->hasTimetable) {
    printError(QStringLiteral("学校文件中没有课表，请先排课（kelvora-cli schedule）"));
    return ExitFailure;
  }
  // The fallbacks apply when an option is absent, so a --name given with empty text stays empty
  // and does not bring back the document's name.
  const PrintHeading heading{args.value(QStringLiteral("--name")).value_or(document->schoolName), term.value_or(document->term)};
  const std::vector<PrintedWeek> weeks = classes ? classWeeks(document->model) : teacherWeeks(document->model);
  if (pictures) {
    const WeekPictures written = writeWeekPictures(document->model, heading, weeks, *pictures);
    // Pictures finished before a failure are still named, so the user knows what is in the folder
    // even when the command ends with an error.
    for (const QString& path : written.written) printOut(QStringLiteral("已写入：%1").arg(path));
    if (!written.error.isEmpty()) {
      printError(written.error);
      return ExitFailure;
    }
    printOut(QStringLiteral("已导出 %1 张图片：%2").arg(written.written.size()).arg(QFileInfo(*pictures).absoluteFilePath()));
    return ExitSuccess;
  }
  const QString error = printWeeks(document->model, heading, weeks, *file);
  if (!error.isEmpty()) {
    printError(error);
    return ExitFailure;
  }
  printOut(QStringLiteral("已打印 %1 页：%2").arg(weeks.size()).arg(QFileInfo(*file).absoluteFilePath()));
  return ExitSuccess;
}

}  // namespace kelvora
