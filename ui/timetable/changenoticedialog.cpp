/*
 * Compares the current timetable with a chosen baseline and turns the differences into slips, one
 * for each teacher affected. The chooser's rows run parallel to baselines_, with one extra row at
 * the end for picking a school file. Choosing a row leads through compareWith(), which computes
 * changes_ and lets fill() rebuild the tree and the summary. Printing starts from the same
 * changes_, groups them by teacher again and passes them through changeNoticeHtml() to a PDF.
 * Because changes_ is stored rather than recomputed, a slip describes the comparison last made.
 */
#include "changenoticedialog.h"

#include "dialogs.h"
#include "naming.h"
#include "schooldocument.h"
#include "schoolsession.h"

#include <QComboBox>
#include <QDate>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>
#include <QPushButton>
#include <QTextDocument>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace kelvora {

namespace {

// Any value other than 1 reads as the spring term, so an unexpected term still prints a name
// instead of a gap.
QString termText(int term) { return term == 1 ? QStringLiteral("秋季学期") : QStringLiteral("春季学期"); }

// A negative slot means that the lesson has no place on that side of the change, for example one
// that was not in the week before; the slip then shows a dash.
QString slotOrDash(int slot) { return slot >= 0 ? weekSlotLongName(slot) : QStringLiteral("—"); }

}  // namespace

// Builds the whole document as one string, with a div for each teacher. The names and labels taken
// from the model, the heading and the baseline are HTML-escaped, so a character such as < or & in
// a school or class name can't break the markup.
QString changeNoticeHtml(const SchoolModel& model, const PrintHeading& heading, const QString& since,
                         const std::vector<TeacherNotice>& notices) {
  QString html = QStringLiteral("<html><body style=\"font-family:'WenQuanYi Micro Hei','Noto Sans CJK SC',sans-serif;\">");
  const QString date = QDate::currentDate().toString(QStringLiteral("yyyy年M月d日"));
  bool first = true;
  for (const TeacherNotice& notice : notices) {
    // The page break goes before each slip except the first. Three teachers give two breaks and
    // three pages, with no blank page at the front or the end.
    html += first ? QStringLiteral("<div>") : QStringLiteral("<div style=\"page-break-before:always;\">");
    first = false;
    html += QStringLiteral("<h2 align=\"center\">调课通知单</h2>");
    html += QStringLiteral("<p>%1 %2</p>").arg(heading.schoolName.toHtmlEscaped(), termText(heading.term));
    // Both values go into one arg() call, which fills the places in a single pass. With chained
    // calls, a name that contained "%2" would itself be filled in by the second call.
    html += QStringLiteral("<p><b>%1</b> 老师：</p><p>您的课有以下调整（与%2相比）：</p>")
                .arg(teacherDisplayName(model, notice.teacher).toHtmlEscaped(), since.toHtmlEscaped());
    html += QStringLiteral("<table border=\"1\" cellspacing=\"0\" cellpadding=\"6\" width=\"100%\">"
                           "<tr><th>班级</th><th>科目</th><th>原来</th><th>现在</th></tr>");
    for (const LessonChange& change : notice.changes)
      html += QStringLiteral("<tr><td>%1</td><td>%2</td><td>%3</td><td>%4</td></tr>")
                  .arg(classLabel(model, change.classIndex).toHtmlEscaped(), subjectText(model, change.subject).toHtmlEscaped(),
                       slotOrDash(change.from), slotOrDash(change.to));
    html += QStringLiteral("</table><p align=\"right\">教务处　%1</p></div>").arg(date);
  }
  return html + QStringLiteral("</body></html>");
}

// The first failure ends the job and its message is returned for the caller to show. An empty list
// is refused before the writer is created, so it leaves no file behind at the path.
QString printChangeNotices(const SchoolModel& model, const PrintHeading& heading, const QString& since,
                           const std::vector<TeacherNotice>& notices, const QString& path) {
  if (notices.empty()) return QStringLiteral("没有需要通知的调课。");
  QPdfWriter writer(path);
  // The page size and margins are set before printing because the document is split into pages for
  // the device it is printed on.
  if (!writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A5), QPageLayout::Portrait, QMarginsF(12, 12, 12, 12))))
    return QStringLiteral("无法设置纸张大小。");
  writer.setResolution(300);
  writer.setTitle(QStringLiteral("调课通知单"));
  QTextDocument document;
  document.setHtml(changeNoticeHtml(model, heading, since, notices));
  document.print(&writer);
  // QTextDocument::print() returns nothing, so the outcome is read from the disk: a missing or
  // empty file is reported as a failed write.
  QFileInfo written(path);
  if (!written.exists() || written.size() == 0)
    return QStringLiteral("无法写入文件 %1，请检查文件夹是否可写、磁盘是否已满。").arg(path);
  return {};
}

// The session and the dialogs are kept as references and must outlive this dialog. The first
// comparison is made here, so the tree is filled before the dialog is shown.
ChangeNoticeDialog::ChangeNoticeDialog(SchoolSession& session, Dialogs& dialogs, QWidget* parent)
    : QDialog(parent), session_(session), dialogs_(dialogs) {
  setObjectName(QStringLiteral("changeNoticeDialog"));
  setWindowTitle(QStringLiteral("调课通知单"));
  against_ = new QComboBox(this);
  against_->setObjectName(QStringLiteral("againstChooser"));
  // The saved timetable always takes index 0, which is the row the chooser falls back to when
  // picking a file fails. A run of this session, if there is one, follows at index 1.
  baselines_.push_back(session_.savedTimetable());
  if (session_.runTimetable()) baselines_.push_back(*session_.runTimetable());
  for (const TimetableBaseline& baseline : baselines_) against_->addItem(QStringLiteral("与") + baseline.name + QStringLiteral("相比"));
  // This row's index equals baselines_.size(), and the handler below recognises it by that. Rows
  // for further baselines must therefore go in before it.
  against_->addItem(QStringLiteral("与某个学校文件的课表相比…"));
  summary_ = new QLabel(this);
  summary_->setObjectName(QStringLiteral("noticeSummary"));
  summary_->setWordWrap(true);
  tree_ = new QTreeWidget(this);
  tree_->setObjectName(QStringLiteral("noticeTree"));
  tree_->setHeaderHidden(true);
  auto* buttons = new QDialogButtonBox(this);
  auto* print = buttons->addButton(QStringLiteral("打印通知单…"), QDialogButtonBox::ActionRole);
  print->setObjectName(QStringLiteral("printNoticeButton"));
  buttons->addButton(QStringLiteral("关闭"), QDialogButtonBox::RejectRole);
  auto* top = new QHBoxLayout;
  top->addWidget(new QLabel(QStringLiteral("比较："), this));
  top->addWidget(against_, 1);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(top);
  layout->addWidget(summary_);
  layout->addWidget(tree_, 1);
  layout->addWidget(buttons);
  resize(620, 520);

  // With a run in this session, what changed since it is the usual question.
  const int start = static_cast<int>(baselines_.size()) - 1;
  against_->setCurrentIndex(start);
  // setCurrentIndex() doesn't emit activated, which only follows a user's choice, so the
  // comparison has to be started by hand.
  compareWith(start);
  connect(against_, &QComboBox::activated, this, [this](int index) {
    if (index < static_cast<int>(baselines_.size())) {
      compareWith(index);
      return;
    }
    const std::optional<QString> path = dialogs_.openFile(QStringLiteral("选择学校文件"), QStringLiteral("学校文件 (*.kelvora)"));
    // A cancelled or refused file would leave the chooser standing on the file row with no
    // comparison behind it, so it returns to the saved timetable.
    if (!path || !compareWithFile(*path)) against_->setCurrentIndex(0), compareWith(0);
  });
  connect(print, &QPushButton::clicked, this, [this] { printNotices(); });
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

void ChangeNoticeDialog::compareWith(int index) {
  if (index < 0 || index >= static_cast<int>(baselines_.size())) return;
  changes_ = timetableChanges(baselines_[static_cast<std::size_t>(index)], session_.model());
  fill();
}

// Loads the file and refuses it, with a message, if it can't be read, holds no timetable or has
// other classes. Nothing is added to the baselines or the chooser until all three checks have
// passed, so a refusal leaves both as they were.
bool ChangeNoticeDialog::compareWithFile(const QString& path) {
  const SchoolDocumentResult loaded = loadSchoolDocument(path);
  if (!loaded.document) {
    dialogs_.message(loaded.error);
    return false;
  }
  if (!loaded.document->hasTimetable) {
    dialogs_.message(QStringLiteral("文件 %1 中没有课表，请选择排过课的学校文件。").arg(QFileInfo(path).fileName()));
    return false;
  }
  const SchoolModel& now = session_.model();
  // Lessons are compared class by class: the classes must be the same ones
  // (a new head teacher or scheme does not matter).
  const SchoolModel& then = loaded.document->model;
  // The counts are compared first, so the codes are only looked at when both schools have equally
  // many classes. The codes must also agree in order, since a change refers to a class by its
  // index. The clamp keeps the range within the class records.
  const bool sameClasses = then.classCount == now.classCount &&
                           std::equal(then.classInfo.begin(), then.classInfo.begin() + std::clamp(now.classCount, 0, kClassRecords),
                                      now.classInfo.begin(), [](const ClassRecord& a, const ClassRecord& b) { return a.code == b.code; });
  if (!sameClasses) {
    dialogs_.message(QStringLiteral("文件 %1 的班级与当前学校不同，无法逐节比较。").arg(QFileInfo(path).fileName()));
    return false;
  }
  baselines_.push_back(TimetableBaseline::of(loaded.document->model, QFileInfo(path).fileName() + QStringLiteral(" 的课表")));
  const int index = static_cast<int>(baselines_.size()) - 1;
  // The new row goes in just before the file row, at the index its baseline has. With two
  // baselines, the new one becomes 2 and the file row moves from 2 to 3.
  against_->insertItem(index, QStringLiteral("与") + baselines_.back().name + QStringLiteral("相比"));
  against_->setCurrentIndex(index);
  compareWith(index);
  return true;
}

// Rebuilds the tree from changes_ and the current model. Top items are teachers, and their
// children are the single changes.
void ChangeNoticeDialog::fill() {
  const SchoolModel& model = session_.model();
  const std::vector<TeacherNotice> notices = noticesByTeacher(model, changes_);
  tree_->clear();
  for (const TeacherNotice& notice : notices) {
    auto* top = new QTreeWidgetItem(tree_, {QStringLiteral("%1（%2 处）").arg(teacherDisplayName(model, notice.teacher)).arg(notice.changes.size())});
    for (const LessonChange& change : notice.changes) new QTreeWidgetItem(top, {lessonChangeTextForTeacher(model, change)});
  }
  // Lessons whose teacher is 0 have nobody to notify, so they get a group of their own at the end.
  // They count among the changed lessons in the summary but not among its teachers.
  std::vector<LessonChange> untaught;
  for (const LessonChange& change : changes_)
    if (change.teacher == 0) untaught.push_back(change);
  if (!untaught.empty()) {
    auto* top = new QTreeWidgetItem(tree_, {QStringLiteral("没有任课教师的课（%1 处）").arg(untaught.size())});
    for (const LessonChange& change : untaught) new QTreeWidgetItem(top, {lessonChangeText(model, change)});
  }
  tree_->expandAll();
  summary_->setText(changes_.empty() ? QStringLiteral("课表没有变动。")
                                     : QStringLiteral("共 %1 节课有变动，涉及 %2 位教师。").arg(changes_.size()).arg(notices.size()));
}

// Every way out except the last returns false: nothing to report, a cancelled file choice or a
// failed write. A cancel is silent, while the other two show a message.
bool ChangeNoticeDialog::printNotices() {
  const SchoolModel& model = session_.model();
  const std::vector<TeacherNotice> notices = noticesByTeacher(model, changes_);
  if (notices.empty()) {
    dialogs_.message(QStringLiteral("没有需要通知的调课。"));
    return false;
  }
  const std::optional<QString> chosen =
      dialogs_.saveFile(QStringLiteral("打印调课通知单到 PDF"), QStringLiteral("PDF 文件 (*.pdf)"), QStringLiteral("调课通知单.pdf"));
  if (!chosen) return false;
  QString path = *chosen;
  if (!path.endsWith(QStringLiteral(".pdf"), Qt::CaseInsensitive)) path += QStringLiteral(".pdf");
  const int index = against_->currentIndex();
  const QString since = index >= 0 && index < static_cast<int>(baselines_.size()) ? baselines_[static_cast<std::size_t>(index)].name : QString();
  // Without a headingSource the slips take the name and term stored in the school itself.
  const PrintHeading heading = headingSource ? headingSource() : PrintHeading{session_.school().schoolName, session_.school().term};
  const QString error = printChangeNotices(model, heading, since, notices, path);
  if (!error.isEmpty()) {
    dialogs_.message(error);
    return false;
  }
  dialogs_.message(QStringLiteral("已打印 %1 位教师的调课通知单到 %2").arg(notices.size()).arg(path));
  return true;
}

}  // namespace kelvora
