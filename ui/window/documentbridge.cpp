/*
 * Carries a whole school between a SchoolDocument and the window. Saving gathers the shared model,
 * the export page's fields and the run control's timetable flag; loading replaces that model
 * first, then writes the data files, then refills the pages.
 */
#include "documentbridge.h"

#include "classplanpage.h"
#include "curriculumpage.h"
#include "exportpage.h"
#include "masterpage.h"
#include "overviewpage.h"
#include "rulespage.h"
#include "runcontrol.h"
#include "schooldocument.h"
#include "teacherpage.h"

#include <algorithm>

namespace kelvora {

SchoolDocument DocumentBridge::currentSchool() const {
  SchoolDocument doc;
  doc.model = model_;
  doc.schoolName = pages_.exportPage.schoolName();
  // Held to 0..255, so 300 on the page is saved as 255.
  doc.minutesPerPeriod = std::clamp(pages_.exportPage.minutesPerPeriod(), 0, 255);
  const auto options = pages_.exportPage.options();
  std::copy(options.begin(), options.end(), doc.exportOptions.begin());
  doc.term = pages_.exportPage.selectedTerm();
  doc.hasTimetable = run_.hasTimetable();
  return doc;
}

QString DocumentBridge::showSchool(const SchoolDocument& doc) {
  model_ = doc.model;
  // A failed write does not stop the load: the pages still show the new school and the caller gets
  // the message.
  const QString error = writePersistentHalf(doc, files_);
  present(doc);
  return error;
}

// Takes only settings and the timetable flag from `doc`; model_ must already hold its school.
void DocumentBridge::present(const SchoolDocument& doc) {
  SchoolModel& m = model_;
  std::array<bool, ExportPage::kOptions> options{};
  std::copy(doc.exportOptions.begin(), doc.exportOptions.end(), options.begin());
  pages_.exportPage.showDocumentSettings(doc.schoolName, doc.minutesPerPeriod, options, doc.term);
  pages_.exportPage.loadPeriodTimes();
  pages_.curriculum.showSchemeNames();
  pages_.overview.loadOverview();
  pages_.overview.showClassCounts();
  pages_.rules.showRuleScheme(pages_.rules.shownScheme());
  pages_.classPlan.showClassList();
  pages_.teachers.showTeachers();
  pages_.master.writeMasterHeaders();
  pages_.master.showTimetable();
  pages_.curriculum.showCurriculumScheme();
  run_.setHasTimetable(doc.hasTimetable);
  // Cleared last, so a flag raised while the pages fill does not count as an edit.
  m.overviewClassesDirty = m.overviewPeriodsDirty = m.classPlanDirty = m.curriculumDirty = false;
  m.exportSettingsDirty = m.schoolNameDirty = false;
}

}  // namespace kelvora
