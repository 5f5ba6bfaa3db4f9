// The assignment pop-up of the teacher page in the largest school: 31 classes
// in each of the 13 grades, about 6,000 teaching units in the list.
#include "flexgrid.h"
#include "form1.h"
#include "prerunchecks.h"
#include "schoolmodel.h"
#include "schoolsession.h"
#include "teacherpage.h"
#include "teachingunits.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>

namespace kelvora {
namespace {

// A page's control by its object name.
template <class T>
T* control(const QObject* page, const QString& name) {
  // Searches nested children too and returns nullptr when name or type does not match. The callers
  // use the result unchecked, so the names must follow the page's.
  return page->findChild<T*>(name);
}


// A window on a copy of the shipped school with every division taking part,
// every grade at 31 classes and 15 subjects in every grade's plan: 6,045
// units. Teachers 1..200 each take 25 units in list
// order, so the pop-ups select typical loads.
struct BigSchool {
  // Declared before the window because members are destroyed in reverse order: the folder has to
  // outlive the form that was opened on it.
  QTemporaryDir dir;
  std::unique_ptr<Form1> form;
  TeacherPage* page = nullptr;

  // Class counts and plans are set before the class list is rebuilt, and the assignments are
  // handed out last, from the units those settings give: 13 * 31 * 15 = 6,045.
  BigSchool() {
    const QDir data(QStringLiteral(KELVORA_SOURCE_DIR "/data"));
    for (const QString& name : data.entryList({QStringLiteral("*.dat"), QStringLiteral("*.ini")}, QDir::Files))
      QFile::copy(data.filePath(name), dir.filePath(name));
    form = std::make_unique<Form1>(dir.path());
    form->start();
    form->resize(1366, 768);
    form->session().edit(QStringLiteral("准备"), [](SchoolDocument& doc) { setUp(doc.model); });
    const SchoolModel& m = form->model();
    form->rebuildClassList();
    form->clearAssignments();
    form->show();
    form->pageButtonClick(2);
    page = form->Picture5;
    form->session().edit(QStringLiteral("准备"), [&m](SchoolDocument& doc) {
      int t = 1, taken = 0;
      // The list is built once, before the first assignment is written. Teacher t gets units 25 *
      // (t - 1) onwards, counted from 0, so teacher 100 holds 2475 to 2499. The 200 teachers take
      // 5,000 units and the rest stay without one.
      for (const TeachingUnit& u : teachingUnits(m, 0)) {
        if (t > 200) break;
        doc.model.assignment[u.subject][u.classIndex] = std::uint8_t(t);
        if (++taken == 25) {
          ++t;
          taken = 0;
        }
      }
    });
    control<FlexGrid>(page, QStringLiteral("MSFLS"))->setCol(3);
    // The edit above wrote the model directly, without the page's confirm, so that is replayed for
    // each teacher who was given units.
    for (int k = 1; k <= 200; ++k) page->replayConfirm(k);
    QApplication::processEvents();
  }
  static void setUp(SchoolModel& m) {
    for (auto& d : m.divisionSettings) d.takesPart = 1;
    for (int g = 0; g < kGrades; ++g) {
      m.classCounts[g] = kMaxClassesPerGrade;
      // Brings the grade to 15 subjects in the first scheme, and at most one of the two loops
      // below has work to do. A grade with 12 subjects gets one period in its three lowest free
      // entries; one with 17 loses its two highest.
      auto& periods = m.curriculumSchemes[0].periods[g];
      int subjects = 0;
      for (int s = 1; s <= 26; ++s) subjects += periods[s] > 0 ? 1 : 0;
      for (int s = 1; s <= 26 && subjects < 15; ++s) {
        if (periods[s] != 0) continue;
        periods[s] = 1;
        ++subjects;
      }
      for (int s = 26; s >= 1 && subjects > 15; --s) {
        if (periods[s] == 0) continue;
        periods[s] = 0;
        --subjects;
      }
    }
  }
  // The mouse handler is called directly, with no real click to move the grid, so the current row
  // and column have to be set first.
  void open(int teacher) {
    control<FlexGrid>(page, QStringLiteral("MSFLS"))->setRow(page->rowOfTeacher(teacher));
    control<FlexGrid>(page, QStringLiteral("MSFLS"))->setCol(3);
    page->MSFLS_MouseDown(1, 0, 500, 500);
  }
};

// Built on the first call, which comes after main() has made the QApplication the widgets need.
// All benchmarks here share it, so each starts from the assignments and page state the previous
// one left.
BigSchool& school() {
  static BigSchool s;
  return s;
}

void BM_OpenPopup(benchmark::State& state) {
  BigSchool& s = school();
  for (auto _ : state) {
    s.open(100);
    QApplication::processEvents();  // lay out and paint the list
  }
  state.counters["lines"] = control<QListWidget>(s.page, QStringLiteral("List1"))->count();
}
BENCHMARK(BM_OpenPopup)->Unit(benchmark::kMillisecond);

void BM_SwitchOrder(benchmark::State& state) {
  BigSchool& s = school();
  // Opened once, outside the timing. Each pass then starts from the order the previous click left.
  s.open(100);
  for (auto _ : state) {
    s.page->Command8_Click();
    QApplication::processEvents();
  }
  state.counters["lines"] = control<QListWidget>(s.page, QStringLiteral("List1"))->count();
}
BENCHMARK(BM_SwitchOrder)->Unit(benchmark::kMillisecond);

// Confirming a teacher's 25 units as they stand.
void BM_Confirm(benchmark::State& state) {
  BigSchool& s = school();
  for (auto _ : state) {
    // Opening the pop-up, with its layout and painting, stays out of the timing; only the confirm
    // and the events it causes are counted.
    state.PauseTiming();
    s.open(100);
    QApplication::processEvents();
    state.ResumeTiming();
    s.page->Command6_Click();
    QApplication::processEvents();
  }
}
BENCHMARK(BM_Confirm)->Unit(benchmark::kMillisecond);

// Confirming with one unit taken from each of three other teachers: their
// summaries are rewritten too.
void BM_ConfirmTakingFromThree(benchmark::State& state) {
  BigSchool& s = school();
  const SchoolModel& m = s.form->model();
  const std::vector<TeachingUnit> units = teachingUnits(m, 0);
  std::vector<TeachingUnit> taken;
  for (int owner : {101, 102, 103})
    for (const TeachingUnit& u : units)
      if (m.assignment[u.subject][u.classIndex] == owner) {
        // Leaves only the loop over the units, so each owner gives its first unit and taken[k]
        // belongs to teacher 101 + k. The edit in the timed loop relies on that order.
        taken.push_back(u);
        break;
      }
  for (auto _ : state) {
    state.PauseTiming();
    // Gives the three units back to their owners, since the confirm of the previous pass moved
    // them to teacher 100. Without this only the first pass would take anything.
    s.form->session().edit(QStringLiteral("准备"), [&taken](SchoolDocument& doc) {
      for (std::size_t k = 0; k < taken.size(); ++k)
        doc.model.assignment[taken[k].subject][taken[k].classIndex] = std::uint8_t(101 + k);
    }, {.quiet = true});
    s.open(100);
    const auto& listed = s.page->listedUnits();
    // Row i of List1 shows listed[i]. A unit is known by its class and subject together, so both
    // are compared.
    for (std::size_t i = 0; i < listed.size(); ++i)
      for (const TeachingUnit& u : taken)
        if (listed[i].classIndex == u.classIndex && listed[i].subject == u.subject)
          control<QListWidget>(s.page, QStringLiteral("List1"))->item(int(i))->setSelected(true);
    QApplication::processEvents();
    state.ResumeTiming();
    s.page->Command6_Click();
    QApplication::processEvents();
  }
}
BENCHMARK(BM_ConfirmTakingFromThree)->Unit(benchmark::kMillisecond);

void BM_PreRunMessages(benchmark::State& state) {
  BigSchool& s = school();
  const SchoolModel& m = s.form->model();
  // Rows and unit count are gathered once before the loop, so the time is that of preRunMessages()
  // alone.
  const std::vector<TeacherRow> rows = s.page->teacherRows();
  const int units = teachingUnitCount(m);
  for (auto _ : state) benchmark::DoNotOptimize(preRunMessages(m, rows, units));
}
BENCHMARK(BM_PreRunMessages)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace kelvora

int main(int argc, char** argv) {
  // Has to come before the QApplication, which picks its platform when constructed. A platform
  // already set in the environment is kept.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  // Takes the benchmark options out of argv; whatever is left after that and after Qt's own
  // options is reported as unknown and ends the program with status 1.
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
