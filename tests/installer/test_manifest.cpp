// Manifest syntax, appname.txt, the version display and the folder box.
#include "appinfo.h"
#include "foldertext.h"
#include "installerfixture.h"
#include "manifest.h"

#include <QStringEncoder>

namespace kelvora::setup {
using namespace Qt::StringLiterals;
namespace {

// A comma or a line end separates items, and a run of separators gives no empty items, so ",,\r\n"
// yields nothing. Blanks around an item go, those inside stay. Quotes keep commas and blanks; text
// between the closing quote and the next separator is dropped, and a quote left open ends with its
// line.
TEST(Manifest, ItemsFollowTheSequentialInputSyntax) {
  struct Case {
    const char* text;
    QStringList items;
  };
  const Case cases[] = {
      {"ks.dat\nkb.dat\n", {u"ks.dat"_s, u"kb.dat"_s}},
      {"a,b\r\nc", {u"a"_s, u"b"_s, u"c"_s}},
      {"   \tleading", {u"leading"_s}},
      {"trailing  \t\n", {u"trailing"_s}},
      {"\"x, y\",z", {u"x, y"_s, u"z"_s}},
      {"\"  kept  \"", {u"  kept  "_s}},
      {"\"quoted\" ignored,next", {u"quoted"_s, u"next"_s}},
      {"\"open quote\nnext", {u"open quote"_s, u"next"_s}},
      {"\n\n  \n,,\r\n", {}},
      {"", {}},
      {"with blank inside, x", {u"with blank inside"_s, u"x"_s}},
      {"old\rmac", {u"old"_s, u"mac"_s}},
  };
  for (const Case& c : cases) {
    // The rows are decoded here with fromUtf8, so a failure points at the splitting and not at
    // decodeManifest.
    EXPECT_EQ(parseManifest(QString::fromUtf8(c.text)), c.items) << c.text;
  }
}

// UTF-8 has to be tried first: the GBK bytes of this name are not valid UTF-8, which is what lets
// the decoder tell the two apart.
TEST(Manifest, DecodesUtf8WithOrWithoutMarkAndFallsBackToGbk) {
  const QString name = QStringLiteral("排课系统");
  EXPECT_EQ(decodeManifest(name.toUtf8()), name);
  // These three bytes are the UTF-8 byte order mark. If it stayed, the first item would begin with
  // U+FEFF and match no file name.
  EXPECT_EQ(decodeManifest("\xEF\xBB\xBF" + name.toUtf8()), name);
  QStringEncoder gbk("GBK");
  // Whether an encoder can be had by name depends on how Qt was built. Without it the bytes below
  // would not be GBK, so the test stops here.
  ASSERT_TRUE(gbk.isValid());
  const QByteArray bytes = gbk(name);
  EXPECT_EQ(decodeManifest(bytes), name);
}

TEST(Manifest, MissingFileHasNoItems) {
  EXPECT_TRUE(readManifest(QStringLiteral("/nonexistent/K.txt")).isEmpty());
}

class AppInfoTest : public InstallerFixture {};

// The accepted versions reach up to 32767, while 0 and 32768 are refused. "1.25" is refused too,
// since the item holds whole hundredths: 125.
TEST_F(AppInfoTest, NameAndVersionOrNothing) {
  struct Case {
    const char* text;
    std::optional<AppInfo> expected;
  };
  const Case cases[] = {
      {"Kelvora\n102\n", AppInfo{u"Kelvora"_s, 102}},
      {"\"课表, 排课\",125", AppInfo{u"课表, 排课"_s, 125}},
      {"Kelvora\n 32767 ", AppInfo{u"Kelvora"_s, 32767}},
      // The version item is what makes an installation findable again.
      {"Kelvora\n", std::nullopt},
      {"Kelvora,abc", std::nullopt},
      {"Kelvora,1.25", std::nullopt},
      {"Kelvora,0", std::nullopt},
      {"Kelvora,32768", std::nullopt},
      // The name becomes file and folder names.
      {"..\n102", std::nullopt},
      {"../../etc\n102", std::nullopt},
      {"a\\b\n102", std::nullopt},
      {"", std::nullopt},
  };
  for (const Case& c : cases) {
    writeData(QStringLiteral("appname.txt"), c.text);
    const auto info = readAppInfo(source + QStringLiteral("/data/appname.txt"));
    // The test has to stop on a mismatch, because the checks below dereference expected whenever
    // info has a value.
    ASSERT_EQ(info.has_value(), c.expected.has_value()) << c.text;
    if (info) {
      EXPECT_EQ(info->name, c.expected->name);
      EXPECT_EQ(info->version, c.expected->version);
    }
  }
  EXPECT_FALSE(readAppInfo(source + QStringLiteral("/data/none.txt")));
}

// The version is a whole number of hundredths: 1200 gives 12 and 00, and 5 needs a padding zero to
// become "0.05" rather than "0.5".
TEST(VersionDisplay, HundredthsWithTwoDecimals) {
  const std::pair<int, const char*> cases[] = {
      {102, "1.02"}, {125, "1.25"}, {100, "1.00"}, {5, "0.05"}, {1200, "12.00"}};
  for (const auto& [version, shown] : cases) {
    EXPECT_EQ(versionDisplay(version), QString::fromLatin1(shown)) << version;
  }
}

// The first separator of a run stays and the others go. A position moves left by the number of
// separators removed before it, so in "a//b" both 1 and 2 stay as they are.
TEST(FolderText, SeparatorsAreNormalisedAroundTheCaret) {
  struct Case {
    FolderText in;
    FolderText out;
  };
  // Both ends of a selection move by that rule. In "/a///b" it runs from 2 to 5; two separators
  // vanish before 5, which becomes 3, while 2 stays, so the length shrinks from 3 to 1.
  const Case cases[] = {
      // Typed in one go, caret at the end.
      {{u"/opt\\apps//X"_s, 12, 12, 0}, {u"/opt/apps/X"_s, 11, 11, 0}},
      // The second "/" of a run just typed: the caret stays behind the one left.
      {{u"/opt/apps//"_s, 11, 11, 0}, {u"/opt/apps/"_s, 10, 10, 0}},
      {{u"/a\\b"_s, 3, 3, 0}, {u"/a/b"_s, 3, 3, 0}},
      // A run collapsed before the caret pulls it back by what went away.
      {{u"a//b/cd"_s, 6, 6, 0}, {u"a/b/cd"_s, 5, 5, 0}},
      {{u"a//b"_s, 2, 2, 0}, {u"a/b"_s, 2, 2, 0}},
      {{u"a//b"_s, 1, 1, 0}, {u"a/b"_s, 1, 1, 0}},
      {{u"\\\\\\srv\\\\x"_s, 0, 0, 0}, {u"/srv/x"_s, 0, 0, 0}},
      // A selection keeps covering the same characters.
      {{u"/a//b/c"_s, 7, 4, 3}, {u"/a/b/c"_s, 6, 3, 3}},
      {{u"/a///b"_s, 5, 2, 3}, {u"/a/b"_s, 3, 2, 1}},
      {{u"/opt/x"_s, 3, 3, 0}, {u"/opt/x"_s, 3, 3, 0}},
      {{QString(), 0, 0, 0}, {QString(), 0, 0, 0}},
  };
  for (const Case& c : cases) {
    const FolderText out = normalizeFolderText(c.in);
    EXPECT_EQ(out.text, c.out.text) << c.in.text.toStdString();
    EXPECT_EQ(out.cursor, c.out.cursor) << c.in.text.toStdString();
    EXPECT_EQ(out.selectionStart, c.out.selectionStart) << c.in.text.toStdString();
    EXPECT_EQ(out.selectionLength, c.out.selectionLength) << c.in.text.toStdString();
  }
}

class ResolveTest : public InstallerFixture {};

// Relative text goes below home, not below the working directory. Blank text gives an empty result
// instead of home, and ".." is worked out although the test creates none of these folders.
TEST_F(ResolveTest, HomeAndRelativeFoldersResolve) {
  const std::pair<QString, QString> cases[] = {
      {QString(), QString()},
      {u"   "_s, QString()},
      {u"~"_s, home},
      {u"~/apps"_s, home + u"/apps"_s},
      {u"apps/x"_s, home + u"/apps/x"_s},
      {u"/opt/a/../b/"_s, u"/opt/b"_s},
      {u"/opt/排课"_s, u"/opt/排课"_s},
  };
  for (const auto& [text, folder] : cases) {
    EXPECT_EQ(resolveInstallFolder(text), folder) << text.toStdString();
  }
}

}  // namespace
}  // namespace kelvora::setup
