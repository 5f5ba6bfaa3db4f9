/*
 * Checks that makeSheetName() turns a wanted name into one that isValidSheetName() accepts and
 * that differs from the taken names by more than case. Bad characters become underscores, outer
 * quotes go, and the result stays within 31 UTF-16 units even with a numbered suffix. If nothing
 * is left of the name, the fallback is given.
 */
#include "sheetname.h"

#include <gtest/gtest.h>

using namespace kelvora;

TEST(SheetName, MadeValidAndUnique) {
  const QString thirtyOne(31, u'名');
  const QStringList taken = {QStringLiteral("Sheet1"), QStringLiteral("初二<3>"), QStringLiteral("ABC"),
                             QStringLiteral("abc (2)"), thirtyOne};
  struct Case {
    QString wanted;
    QString given;
  };
  // The suffix (2) with its blank takes 4 units, so a taken name of 31 keeps 27 of its own. abc
  // gets (3) because ABC and abc (2) are both taken. The emoji would be units 31 and 32 and is
  // dropped whole.
  const Case cases[] = {
      {QStringLiteral("初一<1>"), QStringLiteral("初一<1>")},
      {QStringLiteral("王老师"), QStringLiteral("王老师")},
      {QStringLiteral("a:b\\c/d?e*f[g]h"), QStringLiteral("a_b_c_d_e_f_g_h")},
      {QStringLiteral("tab\there"), QStringLiteral("tab_here")},
      {QStringLiteral("'quoted'"), QStringLiteral("quoted")},
      {QStringLiteral("it's"), QStringLiteral("it's")},
      {QString(32, u'x'), QString(31, u'x')},
      {QString(30, u'x') + QStringLiteral("😀"), QString(30, u'x')},  // no half surrogate pair
      {QStringLiteral("sheet1"), QStringLiteral("sheet1 (2)")},         // case is ignored
      {QStringLiteral("abc"), QStringLiteral("abc (3)")},
      {thirtyOne, QString(27, u'名') + QStringLiteral(" (2)")},
      {QStringLiteral("初二<3>"), QStringLiteral("初二<3> (2)")},
      {QString(), QStringLiteral("fallback")},
      {QStringLiteral("''"), QStringLiteral("fallback")},
  };
  for (const Case& c : cases) {
    const QString given = makeSheetName(c.wanted, taken, QStringLiteral("fallback"));
    EXPECT_EQ(given, c.given) << c.wanted.toStdString();
    EXPECT_TRUE(isValidSheetName(given)) << given.toStdString();
  }
}

TEST(SheetName, Validity) {
  EXPECT_TRUE(isValidSheetName(QStringLiteral("初二<3>")));
  EXPECT_TRUE(isValidSheetName(QString(31, u'a')));
  EXPECT_FALSE(isValidSheetName(QString(32, u'a')));
  EXPECT_FALSE(isValidSheetName(QString()));
  EXPECT_FALSE(isValidSheetName(QStringLiteral("'a")));
  EXPECT_FALSE(isValidSheetName(QStringLiteral("a'")));
  // Each forbidden character stands behind a valid letter, so only that character can cause the
  // refusal.
  for (const QChar c : QStringLiteral(":\\/?*[]")) EXPECT_FALSE(isValidSheetName(QStringLiteral("a") + c)) << int(c.unicode());
  EXPECT_FALSE(isValidSheetName(QStringLiteral("a") + QChar(0x03)));
}
