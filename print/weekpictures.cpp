/*
 * Draws weeks as images and saves them as PNG files in one folder. writeWeekPictures settles the
 * folder first, then for each week takes a name from weekPictureName, a drawing from weekPicture,
 * and passes the encoded bytes to replaceFile. A week that fails is noted and the loop goes on, so
 * a result can hold written paths and an error together.
 */
#include "weekpictures.h"

#include "naming.h"
#include "regularfile.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QPainter>

#include <cmath>
#include <set>

namespace kelvora {

namespace {

// The printed page's drawing area, A4 landscape within 12 mm margins, in inches.
constexpr double kPageWidthInches = (297.0 - 24.0) / 25.4;
constexpr double kPageHeightInches = (210.0 - 24.0) / 25.4;

}  // namespace

QImage weekPicture(const SchoolModel& model, const PrintHeading& heading, const PrintedWeek& week, int width) {
  // The height follows from the width: 1600 gives a margin of 40, an inner width of 1520, a
  // drawing 1036 high and an image of 1600 by 1116.
  const int margin = width / 40;
  const int inner = width - 2 * margin;
  const int height = int(std::lround(inner * kPageHeightInches / kPageWidthInches)) + 2 * margin;
  QImage image(width, height, QImage::Format_RGB32);
  // The page's point sizes keep their share of the width, as on paper.
  const double dotsPerInch = inner / kPageWidthInches;
  // Must be set before the painter opens, since point sizes turn into pixels through the image's
  // resolution. 1520 dots over 273 mm make 5568 dots per metre.
  image.setDotsPerMeterX(int(std::lround(dotsPerInch / 0.0254)));
  image.setDotsPerMeterY(int(std::lround(dotsPerInch / 0.0254)));
  image.fill(Qt::white);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setRenderHint(QPainter::TextAntialiasing);
  paintWeek(painter, QRectF(margin, margin, inner, height - 2 * margin), model, heading, week);
  painter.end();
  return image;
}

QString weekPictureName(const SchoolModel& model, const PrintedWeek& week) {
  QString name = week.owner == WeekOwner::Class ? classLabel(model, week.index) + QStringLiteral("班")
                                                : teacherDisplayName(model, week.index);
  // Angle brackets become round ones to stay readable; the other forbidden characters and control
  // characters become underscores below.
  name.replace(u'<', u'(').replace(u'>', u')');
  static const QString bad = QStringLiteral("\\/:*?\"|");
  for (QChar& ch : name)
    if (bad.contains(ch) || ch.category() == QChar::Other_Control) ch = u'_';
  // A leading dot would hide the file on Unix-like systems.
  if (name.trimmed().isEmpty() || name.startsWith(u'.')) name = QStringLiteral("_") + name;
  return name + QStringLiteral("课程表");
}

WeekPictures writeWeekPictures(const SchoolModel& model, const PrintHeading& heading,
                               const std::vector<PrintedWeek>& weeks, const QString& folder) {
  WeekPictures out;
  if (weeks.empty()) {
    out.error = QStringLiteral("没有可导出的课表");
    return out;
  }
  const QFileInfo place(folder);
  if (place.exists() && !place.isDir()) {
    out.error = QStringLiteral("“%1”不是文件夹，请换一个保存图片的位置。").arg(QDir::toNativeSeparators(folder));
    return out;
  }
  if (!QDir().mkpath(folder)) {
    out.error = QStringLiteral("无法建立文件夹 %1，请检查路径和写入权限。").arg(QDir::toNativeSeparators(folder));
    return out;
  }
  std::set<QString> used;
  QStringList failed;
  for (const PrintedWeek& week : weeks) {
    const QString base = weekPictureName(model, week);
    QString name = base;
    // Names are compared in lower case because some file systems take "Li" and "li" for one file.
    // The numbered name is tested too, so it cannot hit an earlier week's name.
    for (int n = 2; used.count(name.toLower()) != 0; ++n) name = base + QStringLiteral("(%1)").arg(n);
    used.insert(name.toLower());
    const QString path = QDir(folder).filePath(name + QStringLiteral(".png"));
    QBuffer png;
    png.open(QIODevice::WriteOnly);
    // Encoding into memory first means a failed encoding leaves a file already at that path
    // untouched.
    if (!weekPicture(model, heading, week).save(&png, "PNG", kWeekPicturePngQuality)) {
      failed << name;
      continue;
    }
    if (const QString why = replaceFile(path, png.data()); !why.isEmpty()) {
      failed << QStringLiteral("%1（%2）").arg(name, why);
      continue;
    }
    out.written << path;
  }
  if (!failed.isEmpty())
    out.error = QStringLiteral("以下图片没有写出：%1").arg(failed.join(QStringLiteral("、")));
  return out;
}

}  // namespace kelvora
