/*
 * Writes the school's timetable into a time-stamped folder as up to three .xls workbooks, each
 * filled from a template. exportTimetables makes the folder, works out the shared texts once, then
 * for each wanted workbook opens an ExportBook, has the matching fill function write into it and
 * calls finish to save it. A failure in one workbook does not stop the others: problems collect in
 * ExportResult, and problemText joins them into one message.
 */
#include "timetableexport.h"

#include "naming.h"
#include "weekview.h"
#include "xls/sheetname.h"
#include "xls/workbook.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <array>
#include <optional>
#include <vector>

namespace kelvora {

namespace {

// Excel's limit for a sheet name. QString lengths count UTF-16 units, which is why unique()
// watches for surrogate pairs.
constexpr qsizetype kSheetNameLength = 31;

QString twoDigits(int value) { return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0')); }

// A number outside the records gives an empty name instead of reading past the array.
QString teacherName(const SchoolModel& model, int teacher) {
  return teacher >= 0 && teacher < kTeacherRecords ? model.teachers[std::size_t(teacher)].name : QString();
}

// Sheet names handed out in one workbook: a name already given gets "(2)",
// "(3)" ... so that two teachers called 张伟 become 张伟 and 张伟(2).
class SheetNames {
 public:
  // `fallback` stands in for a name that is empty or unusable.
  QString unique(const QString& wanted, const QString& fallback) {
    const QString base = makeSheetName(wanted, {}, fallback);
    if (base.isEmpty()) return {};
    QString name = base;
    for (int n = 2; isTaken(name); ++n) {
      const QString suffix = u'(' + QString::number(n) + u')';
      // The base is shortened so that the suffix fits: a name of 31 units keeps 28 before "(2)"
      // and 27 before "(10)".
      qsizetype keep = std::min(base.size(), kSheetNameLength - suffix.size());
      // A cut between the two halves of a surrogate pair would leave a broken character, so the
      // first half goes too.
      if (keep > 0 && keep < base.size() && base.at(keep - 1).isHighSurrogate()) --keep;
      name = makeSheetName(base.left(keep) + suffix, {}, fallback);
    }
    given_ << name;
    return name;
  }

 private:
  // Excel treats sheet names differing only in case as the same, so "Li" and "LI" must count as a
  // clash.
  bool isTaken(const QString& name) const { return given_.contains(name, Qt::CaseInsensitive); }
  QStringList given_;
};

// One workbook of the export: the template opened, filled and saved under
// its output name, with every failure noted for the user.
class ExportBook {
 public:
  // A template that does not open leaves book_ empty; isOpen() tells the caller, and finish()
  // reports it.
  ExportBook(const QString& templatePath, QString outputName)
      : templateName_(QFileInfo(templatePath).fileName()), outputName_(std::move(outputName)) {
    auto opened = Workbook::open(templatePath);
    if (opened) book_.emplace(std::move(opened.value()));
  }

  bool isOpen() const { return book_.has_value(); }
  // Call only when isOpen() is true. The same holds for ensureSheets, write and rename, which use
  // book_ without checking it.
  Workbook& book() { return *book_; }

  // Gives the workbook at least `count` sheets: copies of the template's
  // last sheet, taken before anything is written into it.
  void ensureSheets(int count) {
    // Fixed before the loop, so each copy comes from the template's own last sheet and not from an
    // earlier copy. A failed copy ends the loop, which might otherwise never reach `count`.
    const int last = book_->sheetCount();
    while (book_->sheetCount() < count)
      if (!book_->addSheetCopy(last)) break;
  }

  void write(int sheet, int row, int column, const QString& text) {
    if (!book_->writeText(sheet, row, column, text)) ++refused_;
  }

  // Having no usable name counts as a refusal, just like a failed rename; the sheet then keeps the
  // name it had.
  void rename(int sheet, const QString& wanted, const QString& fallback) {
    const QString name = names_.unique(wanted, fallback);
    if (name.isEmpty() || !book_->renameSheet(sheet, name)) ++refused_;
  }

  // Call it last, once per book, also when the template did not open. A workbook with refused
  // cells is still saved, so it can appear in both `written` and `notWritten`.
  void finish(const QString& folder, ExportResult& result) {
    if (!book_) {
      result.notWritten << outputName_ + QStringLiteral("：找不到或无法读取模板 ") + templateName_;
      return;
    }
    const QString path = QDir(folder).filePath(outputName_);
    if (!book_->save(path)) {
      result.notWritten << outputName_ + QStringLiteral("：无法保存到导出文件夹");
      return;
    }
    result.written << path;
    if (refused_ > 0)
      result.notWritten << outputName_ + QStringLiteral("：有 ") + QString::number(refused_) +
                               QStringLiteral(" 处单元格或工作表名称未能写入");
  }

 private:
  QString templateName_;
  QString outputName_;
  std::optional<Workbook> book_;
  SheetNames names_;
  int refused_ = 0;
};

// Texts shared by the workbooks, worked out once per export. The length of classLabels is also the
// number of classes the fill functions go through.
struct ExportTexts {
  QString date;
  std::array<QString, kPeriodsPerDay> timeRow;
  std::vector<QString> classLabels;
};

ExportTexts exportTexts(const SchoolModel& model, const ExportRequest& request, int classes) {
  ExportTexts texts;
  texts.date = exportDateText(request.now.date());
  // Any term other than 1 is taken as 0, matching exportTermText, where everything but 1 is
  // spring.
  const int term = request.term == 1 ? 1 : 0;
  for (int p = 0; p < kPeriodsPerDay; ++p)
    if (request.options.addTimes) {
      const PeriodTimes times = periodTimes(model, term, p);
      texts.timeRow[std::size_t(p)] = times.start + QStringLiteral(" - ") + times.end;
    }
  for (int i = 0; i < classes; ++i) texts.classLabels.push_back(classLabel(model, i));
  return texts;
}

// Sheet 1 gives each class two rows, subjects above teachers; sheet 2 gives it one row with the
// first character of each subject. Class index 2 lands on rows 8 and 9 of sheet 1 and row 6 of
// sheet 2. Slot s goes to column 2 + s, after the label.
void fillMaster(const SchoolModel& model, const ExportTexts& texts, ExportBook& out) {
  out.ensureSheets(2);
  const int classes = int(texts.classLabels.size());
  for (int i = 0; i < classes; ++i) {
    const QString& label = texts.classLabels[std::size_t(i)];
    out.write(1, 4 + 2 * i, 1, label);
    out.write(2, 4 + i, 1, label);
    for (int s = 0; s < kWeekSlots; ++s) {
      const QString subject = subjectDisplayName(model, model.slotSubject[std::size_t(s)][std::size_t(i)]);
      out.write(1, 4 + 2 * i, 2 + s, subject);
      out.write(1, 5 + 2 * i, 2 + s, teacherName(model, model.slotTeacher[std::size_t(s)][std::size_t(i)]));
      out.write(2, 4 + i, 2 + s, subject.left(1));
    }
  }
}

// The template's day rows (7 Monday .. 13 Sunday) of days outside `week`,
// emptied of their names.
void leaveOutDays(SlotSet week, int sheet, ExportBook& out) {
  // The mask is kPeriodsPerDay ones moved up to the day's own slots, so one slot in `week` is
  // enough to keep the day's name.
  for (int day = 0; day < kDays; ++day)
    if ((week & (((SlotSet{1} << kPeriodsPerDay) - 1) << (day * kPeriodsPerDay))) == 0) out.write(sheet, 7 + day, 2, QString());
}

// Runs without addTimes as well; the texts are then empty and the row gets blanks.
void writeTimeRow(const ExportTexts& texts, int sheet, ExportBook& out) {
  for (int p = 0; p < kPeriodsPerDay; ++p) out.write(sheet, 6, 3 + p, texts.timeRow[std::size_t(p)]);
}

void fillTeachers(const SchoolModel& model, const ExportRequest& request, const ExportTexts& texts,
                  ExportBook& out) {
  // Dense sheet numbers: teachers without units are skipped.
  const std::array<bool, kTeacherRecords> exported = teachersWithUnits(model);
  // 0 means no sheet. If only teachers 2, 5 and 9 have units, they get sheets 1, 2 and 3.
  std::array<int, kTeacherRecords> sheetOf{};
  int sheets = 0;
  for (int m = 1; m <= kMaxTeachers; ++m)
    if (exported[std::size_t(m)]) sheetOf[std::size_t(m)] = ++sheets;
  out.ensureSheets(sheets);
  for (int m = 1; m <= kMaxTeachers; ++m) {
    const int sheet = sheetOf[std::size_t(m)];
    if (sheet == 0) continue;
    const Teacher& teacher = model.teachers[std::size_t(m)];
    // The teacher's number stands in when the name cannot serve as a sheet name, and ExportBook
    // tells namesakes apart.
    out.rename(sheet, teacher.name, teacherNumberName(m));
    out.write(sheet, 3, 2, QStringLiteral(" 科目:") + subjectDisplayName(model, teacher.subject));
    out.write(sheet, 2, 2, teacher.name);
    out.write(sheet, 2, 8, texts.date);
    writeTimeRow(texts, sheet, out);
  }
  // A teacher placed in two classes at once shows the later class, as a
  // later write over the same cell would.
  std::vector<std::array<QString, kWeekSlots>> weeks(std::size_t(sheets) + 1);
  const int classes = int(texts.classLabels.size());
  for (int i = 0; i < classes; ++i)
    for (int s = 0; s < kWeekSlots; ++s) {
      // Entry 0 is never given a sheet, so empty slots are skipped here along with teachers who
      // have none.
      const int sheet = sheetOf[model.slotTeacher[std::size_t(s)][std::size_t(i)]];
      if (sheet == 0) continue;
      QString text = texts.classLabels[std::size_t(i)];
      if (request.options.subjectInTeacherSheets)
        text += u' ' + subjectDisplayName(model, model.slotSubject[std::size_t(s)][std::size_t(i)]);
      weeks[std::size_t(sheet)][std::size_t(s)] = text;
    }
  for (int sheet = 1; sheet <= sheets; ++sheet)
    for (int s = 0; s < kWeekSlots; ++s) {
      const QString& text = weeks[std::size_t(sheet)][std::size_t(s)];
      // Null marks a slot nobody filled, and its cell is left as the template has it. Slots run
      // day by day: the quotient picks the row from 7 on, the remainder the column from 3 on.
      if (!text.isNull()) out.write(sheet, 7 + s / kPeriodsPerDay, 3 + s % kPeriodsPerDay, text);
    }
  if (!request.options.teachingDaysOnly) return;
  for (int m = 1; m <= kMaxTeachers; ++m) {
    const int sheet = sheetOf[std::size_t(m)];
    if (sheet == 0) continue;
    // The days kept are the teacher's own week plus any slot in which a lesson was placed, so a
    // day showing a lesson never loses its name.
    SlotSet week = teacherWeekSlots(model, m);
    for (int s = 0; s < kWeekSlots; ++s)
      if (!weeks[std::size_t(sheet)][std::size_t(s)].isNull()) week |= slotBit(s);
    leaveOutDays(week, sheet, out);
  }
}

// Each class gets a sheet, even one without lessons, so the sheet number is simply the class index
// plus 1 and no map like the one in fillTeachers is needed.
void fillClasses(const SchoolModel& model, const ExportRequest& request, const ExportTexts& texts,
                 ExportBook& out) {
  const int classes = int(texts.classLabels.size());
  out.ensureSheets(classes);
  for (int i = 0; i < classes; ++i) {
    const int sheet = i + 1;
    const QString& label = texts.classLabels[std::size_t(i)];
    out.write(sheet, 2, 2, QStringLiteral(" 班主任:") + teacherName(model, model.classInfo[std::size_t(i)].headTeacher));
    out.write(sheet, 2, 8, texts.date);
    out.write(sheet, 3, 2, request.schoolName + u' ' + label + QStringLiteral("班 课程表"));
    out.rename(sheet, label, QStringLiteral("班级") + QString::number(sheet));
    writeTimeRow(texts, sheet, out);
    // Unlike in fillTeachers, a cell is written for every slot, whether or not a subject is placed
    // there.
    for (int s = 0; s < kWeekSlots; ++s)
      out.write(sheet, 7 + s / kPeriodsPerDay, 3 + s % kPeriodsPerDay,
                subjectDisplayName(model, model.slotSubject[std::size_t(s)][std::size_t(i)]));
    // The days come from the teaching slots of the class's division, not from the lessons placed:
    // a teaching day that is still empty keeps its name.
    if (request.options.teachingDaysOnly) leaveOutDays(teachingSlotsOfDivision(model, divisionOfClass(model, i)), sheet, out);
  }
}

}  // namespace

QString exportDateText(const QDate& date) {
  return QStringLiteral("%1").arg(date.year(), 4, 10, QLatin1Char('0')) + QStringLiteral("年") +
         twoDigits(date.month()) + QStringLiteral("月") + twoDigits(date.day()) + QStringLiteral("日");
}

// Month, day, year, then the time without separators, so 08:05:09 becomes 080509; Windows does not
// allow colons in folder names. Two exports within one second get the same name.
QString exportFolderName(const QDateTime& moment) {
  const QDate d = moment.date();
  const QTime t = moment.time();
  return twoDigits(d.month()) + u'-' + twoDigits(d.day()) + u'-' +
         QStringLiteral("%1").arg(d.year(), 4, 10, QLatin1Char('0')) + u' ' + twoDigits(t.hour()) +
         twoDigits(t.minute()) + twoDigits(t.second());
}

// The term only affects the period times, so without times the file names leave it out.
QString exportTermText(int term, bool addTimes) {
  if (!addTimes) return {};
  return term == 1 ? QStringLiteral("(秋季)") : QStringLiteral("(春季)");
}

QString ExportResult::problemText() const {
  if (notWritten.isEmpty()) return {};
  return QStringLiteral("导出课表时以下内容没有写出：\n") + notWritten.join(u'\n');
}

ExportOptions exportOptionsOf(const SchoolDocument& document) {
  // The document keeps the export page's seven boxes; 4 and 5 are not
  // export options.
  const auto& stored = document.exportOptions;
  // teachingDaysOnly is not among the stored boxes and keeps its default here; a caller who wants
  // it sets it afterwards.
  return {.addTimes = stored[0],
          .master = stored[1],
          .classes = stored[2],
          .teachers = stored[3],
          .subjectInTeacherSheets = stored[6]};
}

// Goes by curriculum and assignment, not by the lessons placed. A teacher whose periods are not
// placed yet still gets a sheet; one assigned only to subjects with 0 periods in the class's grade
// does not.
std::array<bool, kTeacherRecords> teachersWithUnits(const SchoolModel& model) {
  std::array<bool, kTeacherRecords> teaches{};
  const int classes = std::clamp(model.classCount, 0, kClassRecords);
  for (int c = 0; c < classes && c < kClassRows; ++c) {
    const int grade = gradeOfClass(model, c);
    const int scheme = model.classInfo[std::size_t(c)].curriculumScheme;
    // Both numbers index the curriculum table below, so a class with either out of range is passed
    // over.
    if (grade < 0 || grade >= kGrades || scheme < 0 || scheme >= kCurriculumSchemes) continue;
    // Starts at 1 because subject 0 stands for no subject.
    for (int s = 1; s < kListedSubjects; ++s) {
      const int n = model.curriculumSchemes[std::size_t(scheme)].periods[std::size_t(grade)][std::size_t(s)];
      const int t = model.assignment[std::size_t(s)][std::size_t(c)];
      if (n != 0 && t != 0) teaches[std::size_t(t)] = true;
    }
  }
  return teaches;
}

ExportResult exportTimetables(const SchoolModel& model, const ExportRequest& request) {
  ExportResult result;
  const QDir root(request.outputRoot);
  const QString relative = QStringLiteral("课程表/") + exportFolderName(request.now);
  result.folder = root.filePath(relative);
  // "课程表" is made too when it is missing; an existing folder (a second
  // export within the same second) is used as it is.
  result.folderMade = root.mkpath(relative);
  const int classes = std::clamp(model.classCount, 0, kMaxClasses);
  const ExportTexts texts = exportTexts(model, request, classes);
  const QString term = exportTermText(request.term, request.options.addTimes);
  const QDir templates(request.templateFolder);

  struct Step {
    bool wanted;
    QString templateName;
    QString outputName;
  };
  // The loop below picks the fill function by position in this array, so the order here and the
  // tests on k must change together. The master timetable has no time row, hence no term in its
  // name.
  const Step steps[] = {
      {request.options.master, QStringLiteral("All.dat"), QStringLiteral("总课表.xls")},
      {request.options.teachers, QStringLiteral("teacher.dat"), QStringLiteral("教师课表") + term + QStringLiteral(".xls")},
      {request.options.classes, QStringLiteral("class.dat"), QStringLiteral("班级课表") + term + QStringLiteral(".xls")},
  };
  // Without the folder no template is opened: the folder is reported first, then each wanted
  // workbook as not written.
  if (!result.folderMade) {
    result.notWritten << QStringLiteral("无法建立文件夹 ") + QDir::toNativeSeparators(result.folder);
    for (const Step& step : steps)
      if (step.wanted) result.notWritten << step.outputName;
    return result;
  }
  for (int k = 0; k < 3; ++k) {
    const Step& step = steps[k];
    if (!step.wanted) continue;
    // A new ExportBook per step starts with no sheet names given out and no refusals counted.
    ExportBook out(templates.filePath(step.templateName), step.outputName);
    if (out.isOpen()) {
      if (k == 0) fillMaster(model, texts, out);
      else if (k == 1) fillTeachers(model, request, texts, out);
      else fillClasses(model, request, texts, out);
    }
    // Called outside the isOpen() test because finish() is what reports a template that did not
    // open.
    out.finish(result.folder, result);
  }
  return result;
}

}  // namespace kelvora
