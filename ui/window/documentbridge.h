#pragma once

#include <QString>

namespace kelvora {

class ClassPlanPage;
class CurriculumPage;
class DataFiles;
class ExportPage;
class MasterPage;
class OverviewPage;
class RulesPage;
class RunControl;
class TeacherPage;
struct SchoolDocument;
struct SchoolModel;

// The pages of the main window, for the code that shows a whole school.
struct WindowPages {
  OverviewPage& overview;
  ClassPlanPage& classPlan;
  RulesPage& rules;
  CurriculumPage& curriculum;
  TeacherPage& teachers;
  MasterPage& master;
  ExportPage& exportPage;
};

// Between the window and school documents: the school as the window holds it
// (model and export page), and a document's school shown on every page.
class DocumentBridge {
 public:
  DocumentBridge(SchoolModel& model, DataFiles& files, const WindowPages& pages, RunControl& run)
      : model_(model), files_(files), pages_(pages), run_(run) {}

  // The school as it stands, for saving.
  SchoolDocument currentSchool() const;
  // Replaces the whole school with a document's, mirrors its persistent half
  // into the data files and shows it on every page. Returns an error message
  // about data files that could not be written, empty on success.
  QString showSchool(const SchoolDocument& document);
  // Shows the model and a document's export settings on every page, writing
  // nothing; nothing is pending afterwards.
  void present(const SchoolDocument& document);

 private:
  SchoolModel& model_;
  DataFiles& files_;
  WindowPages pages_;
  RunControl& run_;
};

}  // namespace kelvora
