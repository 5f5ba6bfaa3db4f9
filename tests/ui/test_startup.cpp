// The window's school after start-up is the model routine's school, whatever
// the data files hold; showing it changes nothing.
#include "datafiles.h"
#include "schooldocument.h"
#include "schoolstartup.h"
#include "testwindow.h"

#include <gtest/gtest.h>

using namespace kelvora;
using namespace kelvora::test;

namespace {

// Starts the window on a prepared folder and compares its school with one that
// schoolFromDataFiles() builds separately from the same folder. A case picks the folder's content
// and may replace ks.dat before the start.
struct StartupCase {
  const char* name;
  bool shipped;
  QByteArray ks;  // written over the folder's ks.dat when not empty
};

class StartupTest : public ::testing::TestWithParam<StartupCase> {};

TEST_P(StartupTest, WindowShowsTheSchoolOfTheDataFiles) {
  const StartupCase& c = GetParam();
  TestWindow w(c.shipped);
  // Has to come before open(): the window reads the folder there, and a later write would change
  // only the expected side.
  if (!c.ks.isEmpty()) w.writeFile(QStringLiteral("ks.dat"), c.ks);
  Form1& f = w.open();
  const SchoolModel& m = f.model();

  DataFiles files(w.dir.path());
  files.openAll();
  const std::unique_ptr<SchoolDocument> expected = schoolFromDataFiles(files);
  files.closeAll();
  EXPECT_EQ(schoolDocumentJson(f.currentSchool()), schoolDocumentJson(*expected));
  EXPECT_EQ(m.classCount, expected->model.classCount);
  EXPECT_EQ(m.periodTimes, expected->model.periodTimes);
  EXPECT_EQ(m.subjectNames, expected->model.subjectNames);
}

// The length is given because the bytes begin with a zero: without it the array would be empty and
// the test would leave ks.dat alone.
const QByteArray kSeniorOnly("\x00\x04\x03\x13\x00\x04\x03\x13\x01\x04\x03\x13", 12);

INSTANTIATE_TEST_SUITE_P(Folders, StartupTest,
                         ::testing::Values(StartupCase{"shipped", true, {}}, StartupCase{"empty", false, {}},
                                           StartupCase{"seniorOnly", true, kSeniorOnly}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
