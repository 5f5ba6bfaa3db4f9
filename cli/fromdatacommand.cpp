/*
 * Turns the data files of a program folder into one school document. Arguments and paths are
 * checked first; then the data files are opened, read and closed, and the document built from them
 * is loaded into a session. The class counts and the allocation table are applied there as
 * separate edits, in that order. Each refusal returns before writeSchool, so bad input ends the
 * command with nothing written to the target. The helpers hand back a value or a message, and the
 * command does the printing.
 */
#include "arguments.h"
#include "commands.h"

#include "allocationfile.h"
#include "datafiles.h"
#include "regularfile.h"
#include "schooldocument.h"
#include "schoolsession.h"
#include "classlist.h"
#include "schoolstartup.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <optional>

namespace kelvora {

namespace {

const QString kFromDataUsage = QStringLiteral(
    "Usage: kelvora-cli from-data FOLDER [--allocation FILE.mkl] [--classes GRADE:COUNT,...] --out SCHOOL\n"
    "用法：kelvora-cli from-data 文件夹 [--allocation 分配表.mkl] [--classes 年级:班数,...] --out 学校文件\n"
    "\n"
    "Makes a school document from the data files of a program folder, as Kelvora's\n"
    "start-up reads them: two classes per grade of each division that takes part,\n"
    "teachers 教师1 to 教师255, no timetable. The folder is only read.\n"
    "由程序文件夹中的数据文件生成学校文件，与 Kelvora 启动时读入的相同：参加排课的教学部每个年级两个班，\n"
    "教师为 教师1 至 教师255，没有课表。文件夹只读不写。\n"
    "\n"
    "  --allocation FILE.mkl     the teaching assignment from an allocation file\n"
    "                            从分配表文件读入任课分配\n"
    "  --classes GRADE:COUNT,... class counts, e.g. 7:4,8:4,初三:3 (grades 0-12 or their names,\n"
    "                            0-31 classes); other grades keep two classes. New counts\n"
    "                            rebuild the class list and reset the master timetable.\n"
    "                            各年级班数，例如 7:4,8:4,初三:3（年级为 0 到 12 或年级名，班数 0 到 31）；\n"
    "                            未列出的年级仍为两个班。班数改变时重建班级表并重置总课表。\n"
    "  --out SCHOOL              the school document to write / 要写入的学校文件\n"
    "\n"
    "Exit status / 退出状态: 0 written / 已写入; 1 SCHOOL could not be written / 学校文件写入失败;\n"
    "2 bad input / 输入有误\n");

// Text that parses as an integer is taken as a grade index and not tried as a name, so "7" gives 7
// and "-3" gives -1. Other text must equal a short or long grade name exactly; the caller trims it
// first. -1 means no such grade.
int gradeOf(const QString& token) {
  bool isNumber = false;
  const int number = token.toInt(&isNumber);
  if (isNumber) return number >= 0 && number < kGrades ? number : -1;
  for (int g = 0; g < kGrades; ++g)
    if (token == gradeShortNameOf(g) || token == gradeLongName(g)) return g;
  return -1;
}

// The counts after --classes, or an error message.
std::optional<std::array<int, kGrades>> parseClasses(const QString& text, const SchoolModel& model, QString& error) {
  // Starts from the default counts, so a grade that is not listed keeps its default instead of
  // dropping to zero.
  std::array<int, kGrades> counts = defaultClassCounts(model);
  // Empty items are skipped, so "7:4,,8:4" reads as two. A grade listed twice takes the later
  // count.
  for (const QString& item : text.split(u',', Qt::SkipEmptyParts)) {
    const QStringList parts = item.trimmed().split(u':');
    bool countOk = false;
    // The halves are read only when the item splits into exactly two parts. Otherwise both values
    // stay -1 and the check below refuses the item, as with "7" or "7:4:1".
    const int grade = parts.size() == 2 ? gradeOf(parts[0].trimmed()) : -1;
    const int count = parts.size() == 2 ? parts[1].trimmed().toInt(&countOk) : -1;
    if (grade < 0 || !countOk || count < 0 || count > kMaxClassesPerGrade) {
      error = QStringLiteral("--classes 中的“%1”有误：应为 年级:班数，年级为 0 到 12 或年级名，班数为 0 到 31，"
                             "例如 7:4 或 初一:4")
                  .arg(item);
      return std::nullopt;
    }
    const int division = divisionOfGrade(grade);
    // A count of 0 passes even when the division takes no part, since it asks for no classes
    // there; only a positive count is refused.
    if (count > 0 && model.divisionSettings[division].takesPart != 1) {
      error = QStringLiteral("%1属于%2，%2没有参加排课，不能设置班级").arg(gradeLongName(grade), divisionName(division));
      return std::nullopt;
    }
    counts[grade] = count;
  }
  return counts;
}

// Why `path` is not an allocation file to read; empty when it is one. The
// format is exactly AllocationFile::kSize bytes.
QString allocationProblem(const QString& path) {
  QFile file;
  const ReadOpenResult opened = openRegularFile(file, path);
  // A link that leads nowhere also opens as missing, so the path is looked at again to give the
  // message that fits.
  if (opened.outcome == ReadOpen::Missing)
    return isDanglingLink(path) ? danglingLinkText(path) : QStringLiteral("文件错误：%1").arg(path);
  if (opened.outcome != ReadOpen::Opened) return opened.message;
  // The size must match exactly, so a file that is one byte longer is refused just like one that
  // is cut short.
  if (file.size() != AllocationFile::kSize)
    return QStringLiteral("“%1”不是分配表文件：它有 %2 字节，分配表文件应为 %3 字节。")
        .arg(path)
        .arg(file.size())
        .arg(AllocationFile::kSize);
  return {};
}

}  // namespace

int fromDataCommand(const QStringList& arguments) {
  Arguments args({QStringLiteral("--allocation"), QStringLiteral("--classes"), QStringLiteral("--out")}, {});
  if (!args.parse(arguments)) return usage(kFromDataUsage, args.error());
  if (args.helpWanted()) return usage(kFromDataUsage);
  if (args.positional().size() != 1)
    return usage(kFromDataUsage, args.positional().isEmpty() ? QStringLiteral("缺少程序文件夹")
                                                             : QStringLiteral("只能给出一个程序文件夹"));
  const auto out = args.value(QStringLiteral("--out"));
  if (!out) return usage(kFromDataUsage, QStringLiteral("缺少 --out 学校文件"));

  // Every data file must be there: opening would create a missing one, and
  // the folder is only read.
  const QString folder = args.positional().first();
  if (const FileKind kind = fileKind(folder); kind != FileKind::Folder) {
    printError(isDanglingLink(folder) ? danglingLinkText(folder)
               : kind == FileKind::Missing
                   ? QStringLiteral("文件夹不存在：%1").arg(folder)
                   : QStringLiteral("“%1”是%2，不是文件夹。请给出 Kelvora 的程序文件夹。").arg(folder, fileKindName(kind)));
    return ExitBadInput;
  }
  // On Unix a folder needs the execute permission as well as read: without it the names can be
  // listed but the files inside cannot be opened.
  if (!QFileInfo(folder).isReadable() || !QFileInfo(folder).isExecutable()) {
    printError(QStringLiteral("没有权限读取文件夹：%1").arg(folder));
    return ExitBadInput;
  }
  QStringList dataPaths;
  for (int i = 0; i < DataFiles::kFileCount; ++i) {
    const QString name = DataFiles::fileName(static_cast<DataFiles::File>(i));
    dataPaths << QDir(folder).filePath(name);
    // A dangling link is let through, because the name does exist in the folder and "missing"
    // would be the wrong message for it.
    if (fileKind(dataPaths.back()) == FileKind::Missing && !isDanglingLink(dataPaths.back())) {
      printError(QStringLiteral("%1 不是 Kelvora 程序文件夹：缺少 %2").arg(folder, name));
      return ExitBadInput;
    }
  }
  // Added after the loop above, so this file is not required to exist, yet it is still covered by
  // the --out check below.
  dataPaths << QDir(folder).filePath(DataFiles::schoolNameFileName());
  for (const QString& dataPath : dataPaths) {
    // Writing the school over one of its own sources would destroy the data it is made from.
    if (sameFile(*out, dataPath)) {
      printError(QStringLiteral("--out 不能是程序文件夹自己的数据文件：%1。请换一个文件名。").arg(dataPath));
      return ExitBadInput;
    }
  }
  if (const QString problem = replaceTargetProblem(*out); !problem.isEmpty()) {
    printError(problem);
    return ExitBadInput;
  }
  // The allocation file is checked before anything is read: a file of
  // another size is not an allocation file.
  const auto allocation = args.value(QStringLiteral("--allocation"));
  if (allocation) {
    // Only the kind and size of the file are settled here. Its content is read near the end, where
    // AllocationFile::read can still refuse it.
    if (const QString problem = allocationProblem(*allocation); !problem.isEmpty()) {
      printError(problem);
      return ExitBadInput;
    }
  }

  DataFiles files(folder);
  const DataFiles::OpenReport opened = files.openAll();
  // mm.dat may be missing (the name is then the default), but not unreadable.
  if (!opened.notReadable.isEmpty()) {
    // Reading on would give zeros for what the file holds: a school that is
    // not this one.
    QStringList reasons;
    for (const QString& name : opened.notReadable)
      reasons << QStringLiteral("%1：%2").arg(name, opened.whyNotReadable.value(name));
    printError(QStringLiteral("无法读取 %1 中的数据文件，没有写入学校文件：\n%2").arg(folder, reasons.join(u'\n')));
    return ExitBadInput;
  }
  // The document is built while the files are open; nothing after closeAll reads from them.
  const std::unique_ptr<SchoolDocument> document = schoolFromDataFiles(files);
  files.closeAll();
  // The fitted name differs from the original only when it had to be changed, so the comparison
  // decides whether to report it. This comes before session.load, so the session starts with the
  // shortened name.
  if (const QString name = fitDocumentText(document->schoolName); name != document->schoolName) {
    printOut(QStringLiteral("学校名称过长（%1 个字符），已截为前 %2 个字符").arg(document->schoolName.size()).arg(name.size()));
    document->schoolName = name;
  }
  // The school from the data files, then each option as one edit of it.
  SchoolSession session;
  session.load(*document, false);
  // This reference is used across the edits below: the final message reads classCount through it
  // and so shows the number after a rebuild.
  const SchoolModel& model = session.model();

  if (const auto classes = args.value(QStringLiteral("--classes"))) {
    QString error;
    // The division settings come from the loaded model, which is why a wrong --classes is reported
    // only after the data files have been read.
    const auto counts = parseClasses(*classes, model, error);
    if (!counts) return usage(kFromDataUsage, error);
    // The edit rebuilds the class list and resets the timetable, so it is left out when the counts
    // are equal. For a grade that already has two classes, "7:2" changes nothing.
    if (!std::equal(counts->begin(), counts->end(), model.classCounts.begin())) {
      session.edit(QStringLiteral("修改班数"), [&counts](SchoolDocument& d) { commitClassCounts(d.model, *counts); });
      printOut(QStringLiteral("班级数已改变：班级表已按新班数重建"));
    }
  }

  if (allocation) {
    QString error;
    const auto table = AllocationFile::read(*allocation, &error);
    if (!table) {
      // A refused kind of file comes with its name already.
      printError(error == QStringLiteral("文件错误") ? QStringLiteral("%1：%2").arg(error, *allocation) : error);
      return ExitBadInput;
    }
    // The table replaces the whole assignment; it is not merged with what the data files gave.
    session.edit(QStringLiteral("截入分配方式"), [&table](SchoolDocument& d) { d.model.assignment = *table; });
  }

  return writeSchool(session.school(), *out, QStringLiteral("已写入学校文件：%1（%2 个班级）").arg(*out).arg(model.classCount));
}

}  // namespace kelvora
