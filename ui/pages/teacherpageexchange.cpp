// The teacher page's exchange buttons: the teacher list import and the
// allocation files.
#include "teacherpage.h"

#include "allocationfile.h"
#include "flexgrid.h"
#include "dialogs.h"
#include "naming.h"
#include "pagehost.h"
#include "regularfile.h"
#include "schoolmodel.h"
#include "schoolsession.h"
#include "teacherimport.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QPushButton>

namespace kelvora {

namespace {
const QString kAllocationFilter = QStringLiteral("*.mkl(分配表) (*.mkl)");
const QString kTeacherListFilter = QStringLiteral("*.xls;*.xlsx(Excel电子表格类型) (*.xls *.xlsx)");
}  // namespace

void TeacherPage::Command12_Click() {
  const auto path = dialogs().openFile(QStringLiteral("请选择一个记录有该校教师资料的文件"),
                                       kTeacherListFilter);
  if (!path) return;
  QApplication::setOverrideCursor(Qt::WaitCursor);
  const TeacherImport found = importTeachers(*path, model().subjectNames);
  QApplication::restoreOverrideCursor();
  // An unreadable file says what is wrong with it; a readable one without a
  // name header asks for the header.
  if (found.outcome == TeacherImport::Outcome::Unreadable || found.outcome == TeacherImport::Outcome::NoNameColumn) {
    dialogs().message(found.message, MessageButtons::Ok, MessageIcon::Critical);
    return;
  }
  applyImport(found);
  dialogs().message(found.message);
  if (const QString unknown = unknownSubjectsWarning(found); !unknown.isEmpty())
    dialogs().message(unknown, MessageButtons::Ok, MessageIcon::Warning);
}

void TeacherPage::applyImport(const TeacherImport& found) {
  // The editors and the pop-up may be showing a row whose teacher changes.
  hideEditors();
  Picture6->hide();
  // The model takes the teachers as the command line's import does; the
  // grid rows are written by position, whatever order the grid was sorted
  // into, and the teaching columns stay as they are.
  session().edit(QStringLiteral("导入教师姓名"), [&found](SchoolDocument& doc) { applyTeacherImport(doc.model, found); },
                 {.quiet = true});
  int j = 1;
  for (const ImportedTeacher& teacher : found.teachers) {
    if (j >= MSFLS->rows()) break;
    MSFLS->setText(j, 1, teacher.name);
    MSFLS->setText(j, 0, QString::number(j));
    if (teacher.subject > 0) MSFLS->setText(j, 2, teacher.subjectText);
    ++j;
  }
  // A full list leaves the rows after it alone.
  if (found.outcome == TeacherImport::Outcome::Complete) {
    for (int k = j; k <= kMaxTeachers && k < MSFLS->rows(); ++k) {
      MSFLS->setText(k, 0, QString::number(k));
      MSFLS->setText(k, 1, teacherNumberName(k));
      MSFLS->setText(k, 2, QString());
      resetSummary(k);
    }
  }
  host.teachersRenamed();
  // The line under the grid names the current row's teacher, who may be a new one.
  showFreeSlots();
}

void TeacherPage::Command13_Click() {
  const auto path = dialogs().saveFile(QStringLiteral("保存在..."), kAllocationFilter);
  if (!path) return;
  const auto failed = [&](const QString& why) {
    dialogs().message(QStringLiteral("保存失败：") + QDir::toNativeSeparators(*path) + u'\n' + why,
                      MessageButtons::Ok, MessageIcon::Critical);
  };
  // A folder or a pipe under that name is not offered for replacing.
  if (const QString problem = replaceTargetProblem(*path); !problem.isEmpty()) {
    failed(problem);
    return;
  }
  if (QFileInfo::exists(*path) &&
      dialogs().message(QStringLiteral("已经存在的文件，是否换掉原来的？"), MessageButtons::YesNo,
                        MessageIcon::Critical) != MessageAnswer::Yes)
    return;
  QString why;
  if (!AllocationFile::write(*path, model().assignment, &why)) {
    failed(why);
    return;
  }
  dialogs().beep();
}

void TeacherPage::Command14_Click() {
  const auto path = dialogs().openFile(QStringLiteral("打开..."), kAllocationFilter);
  if (!path) return;
  loadAllocation(*path);
}

void TeacherPage::loadAllocation(const QString& path) {
  QString error;
  const auto table = AllocationFile::read(path, &error);
  if (!table) {
    dialogs().message(error);
    return;
  }
  // One step, whatever the replay below changes on the way.
  session().beginGroup(QStringLiteral("截入分配方式"));
  session().edit(QStringLiteral("截入分配方式"), [&table](SchoolDocument& doc) { doc.model.assignment = *table; },
                 {.quiet = true});
  refreshAssignmentList();
  MSFLS->setCol(3);
  // Pop-up and confirm for each teacher of the file, in the order the file
  // names them: that rewrites their summaries from the loaded table.
  std::array<bool, kTeacherRecords> replayed{};
  for (const int t : AllocationFile::teachersInFileOrder(*table))
    if (replayConfirm(t)) replayed[std::size_t(t)] = true;
  // Everyone else has no unit in the loaded table: their summaries go back to
  // the cleared state, as if the file had been loaded right after start-up.
  for (int r = 1; r < MSFLS->rows(); ++r) {
    const int t = teacherOfRow(r);
    if (t >= 0 && t < kTeacherRecords && replayed[std::size_t(t)]) continue;
    if (MSFLS->text(r, 3) != QStringLiteral("[0]")) resetSummary(r);
  }
  session().endGroup();
}

}  // namespace kelvora
