// Period times, end times, the minutes box and the term options.
#include "exportpage.h"
#include "flexgrid.h"
#include "testwindow.h"

#include <QCheckBox>
#include <QComboBox>
#include <QRadioButton>

#include <gtest/gtest.h>

using namespace kelvora;
using namespace kelvora::test;

TEST(EndTime, Table) {
  struct Case { const char* start; int minutes; const char* end; };
  const Case cases[] = {{"07:55", 45, "08:40"}, {"18:55", 60, "19:55"}, {"06:30", 30, "07:00"},
                        {"06:45", 90, "08:15"}, {"     ", 45, "     "}, {"ab:cd", 45, "     "}};
  for (const auto& c : cases)
    EXPECT_EQ(endTimeOf(QString::fromLatin1(c.start), c.minutes), QString::fromLatin1(c.end)) << c.start;
  EXPECT_EQ(leadingNumber(QStringLiteral("45分钟")), 45);
  EXPECT_EQ(leadingNumber(QStringLiteral("分钟")), 0);
}

TEST(ExportPage, TimePickerWritesThroughAndMinutesRecomputeEndTimes) {
  TestWindow w;
  Form1& f = w.open();
  f.show();
  f.pageButtonClick(9);
  ExportPage* page = f.Picture8;
  EXPECT_EQ(f.model().periodTimes[2][0], QStringLiteral("08:45"));

  // The autumn start of the first afternoon period is record 12, offset 132.
  pressCell(page->MSFSJ, 2, 5);
  EXPECT_TRUE(page->Combo9->isVisible());
  pick(page->Combo9, 0);  // the blank entry
  EXPECT_EQ(w.fileBytes(QStringLiteral("sjj.dat")).mid(132, 5), QByteArray("     "));
  EXPECT_EQ(f.model().periodTimes[3][4], QStringLiteral("     "));
  pick(page->Combo9, page->Combo9->findText(QStringLiteral("13:30")));
  EXPECT_EQ(w.fileBytes(QStringLiteral("sjj.dat")).mid(132, 5), QByteArray("13:30"));
  EXPECT_EQ(f.model().periodTimes[3][4], QStringLiteral("14:15"));

  const QByteArray sjj = w.fileBytes(QStringLiteral("sjj.dat"));
  f.model().exportSettingsDirty = false;
  page->Combo8->setEditText(QStringLiteral("40分钟"));
  EXPECT_TRUE(f.model().exportSettingsDirty);
  EXPECT_EQ(f.model().periodTimes[2][0], QStringLiteral("08:40"));
  EXPECT_EQ(f.model().periodTimes[3][4], QStringLiteral("14:10"));
  EXPECT_EQ(w.fileBytes(QStringLiteral("sjj.dat")), sjj);
}

TEST(ExportPage, TimesBoxEnablesTheTermOptions) {
  TestWindow w;
  Form1& f = w.open();
  ExportPage* page = f.Picture8;
  EXPECT_FALSE(page->Option1[0]->isEnabled());
  page->Option1[1]->setChecked(true);
  page->Check2[0]->setChecked(true);
  EXPECT_TRUE(page->Option1[0]->isEnabled());
  EXPECT_TRUE(page->Option1[1]->isEnabled());
  page->Check2[0]->setChecked(false);
  EXPECT_FALSE(page->Option1[1]->isEnabled());
  EXPECT_EQ(page->selectedTerm(), 1);
  EXPECT_TRUE(page->Check2[6]->isChecked());
}
