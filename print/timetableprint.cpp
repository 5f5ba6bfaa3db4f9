/*
 * Draws class and teacher weeks as timetable pages and writes them to a PDF file. The public print
 * functions all end in printWeeks, which checks the target, lets paintWeek draw each week on a
 * page of its own in a memory buffer, and replaces the file only after painting has ended without
 * an error. paintWeek takes the lesson texts from a WeekView and its columns and rows from the
 * WeekLayout of the taught slots, and itself settles sizes, colours and the words in a teacher's
 * empty cells.
 */
#include "timetableprint.h"

#include "naming.h"
#include "regularfile.h"
#include "weekview.h"

#include <QBuffer>
#include <QFileInfo>
#include <QFont>
#include <QFontMetricsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

#include <algorithm>
#include <array>
#include <memory>

namespace kelvora {

namespace {

constexpr int kResolution = 200;  // dots per inch of the PDF's drawing

QString termText(int term) { return term == 1 ? QStringLiteral("秋季学期") : QStringLiteral("春季学期"); }



int classCount(const SchoolModel& model) { return std::clamp(model.classCount, 0, kClassRows); }

// The largest font up to `size` points in which `text` fits `box`.
QFont fitted(QPainter& painter, QFont font, qreal size, const QString& text, const QRectF& box) {
  // Tries half-point steps and keeps the last size tried, so text that never fits comes back at
  // 4.5 points. The width is tested as well as the height because word wrap cannot break a single
  // long word.
  for (; size > 4; size -= 0.5) {
    font.setPointSizeF(size);
    const QRectF need = QFontMetricsF(font, painter.device())
                            .boundingRect(box, Qt::AlignCenter | Qt::TextWordWrap, text);
    if (need.width() <= box.width() && need.height() <= box.height()) break;
  }
  return font;
}

// Under a teacher's week: their subject group's meetings and the times they
// do not teach, in words; empty when they have neither.
QString teacherNotes(const SchoolModel& model, int teacher, SlotSet week) {
  if (teacher <= 0 || teacher > kMaxTeachers) return {};
  const Teacher& t = model.teachers[static_cast<std::size_t>(teacher)];
  QStringList notes;
  for (const Activity& a : model.activities)
    if (a.subject == t.subject && t.subject != 0 && a.weekSlots != 0)
      notes << QStringLiteral("教研活动：%1（%2）").arg(a.name, weekSlotsText(a.weekSlots, week));
  if (t.unavailable != 0) notes << QStringLiteral("不排课：%1").arg(weekSlotsText(t.unavailable, week));
  return notes.join(QStringLiteral("；"));
}

// What an empty cell of a teacher's week says: the meeting held then, or
// that the teacher does not teach then.
QString teacherFreeText(const SchoolModel& model, int teacher, int slot) {
  if (teacher <= 0 || teacher > kMaxTeachers) return {};
  const Teacher& t = model.teachers[static_cast<std::size_t>(teacher)];
  // Meetings are looked at first, so a slot that is both a meeting and unavailable shows the
  // meeting's name. Subject 0 matches no meeting.
  for (const Activity& a : model.activities)
    if (a.subject == t.subject && t.subject != 0 && hasSlot(a.weekSlots, slot)) return a.name;
  return hasSlot(t.unavailable, slot) ? QStringLiteral("不排课") : QString();
}

}  // namespace

std::vector<PrintedWeek> classWeeks(const SchoolModel& model) {
  std::vector<PrintedWeek> weeks;
  for (int c = 0; c < classCount(model); ++c) weeks.push_back({WeekOwner::Class, c});
  return weeks;
}

std::vector<PrintedWeek> teacherWeeks(const SchoolModel& model) {
  std::array<bool, kTeacherRecords> teaches{};
  // Slots without a teacher mark entry 0, which the loop below leaves out by starting at 1.
  for (int t = 0; t < kWeekSlots; ++t)
    for (int c = 0; c < classCount(model); ++c) teaches[model.slotTeacher[t][c]] = true;
  std::vector<PrintedWeek> weeks;
  for (int m = 1; m < kTeacherRecords; ++m)
    if (teaches[static_cast<std::size_t>(m)]) weeks.push_back({WeekOwner::Teacher, m});
  return weeks;
}

void paintWeek(QPainter& painter, const QRectF& page, const SchoolModel& model, const PrintHeading& heading,
               const PrintedWeek& which) {
  const WeekView week =
      which.owner == WeekOwner::Class ? WeekView::ofClass(model, which.index) : WeekView::ofTeacher(model, which.index);
  // Days and periods with no taught slot at all drop out here; an untaught slot left inside the
  // table is painted grey.
  const WeekLayout layout = WeekLayout::of(week.taught);
  const int term = std::clamp(heading.term, 0, 1);
  painter.save();
  QFont font = painter.font();
  // On A4 landscape with 12 mm margins the page is 186 mm high, so a unit is 1.86 mm, about 14.6
  // dots at 200 dots an inch.
  const qreal unit = page.height() / 100;  // drawing sizes follow the page

  // Heading: the school and term, then whose week it is.
  QRectF line(page.left(), page.top(), page.width(), unit * 5);
  font.setPointSizeF(12);
  painter.setFont(font);
  QString school = heading.schoolName.trimmed();
  painter.drawText(line, Qt::AlignLeft | Qt::AlignVCenter,
                   (school.isEmpty() ? QString() : school + QStringLiteral("　")) + termText(term));
  const bool teacherWeek = which.owner == WeekOwner::Teacher;
  if (!teacherWeek && which.index >= 0 && which.index < kClassRecords) {
    const int head = model.classInfo[static_cast<std::size_t>(which.index)].headTeacher;
    if (head > 0) painter.drawText(line, Qt::AlignRight | Qt::AlignVCenter, QStringLiteral("班主任：") + teacherDisplayName(model, head));
  }
  const QString notes = teacherWeek ? teacherNotes(model, which.index, week.week) : QString();
  line.translate(0, unit * 5);
  line.setHeight(unit * 8);
  font.setPointSizeF(20);
  font.setBold(true);
  painter.setFont(font);
  painter.drawText(line, Qt::AlignCenter, week.name + QStringLiteral(" 课程表"));
  font.setBold(false);

  // The heading takes 5 + 8 + 2 = 15 units. After notes (7), head row (6) and gap (3), 69 of the
  // 100 units remain, so seven rows get about 9.9 each.
  const qreal top = line.bottom() + unit * 2;
  const qreal notesHeight = notes.isEmpty() ? 0 : unit * 7;
  const QRectF table(page.left(), top, page.width(), page.bottom() - top - notesHeight);
  // At least 1, so a week without taught slots does not divide by zero in the column width.
  const int dayCount = std::max<int>(1, static_cast<int>(layout.days.size()));
  const int rows = static_cast<int>(layout.morning.size() + layout.afternoon.size());
  const bool gap = !layout.morning.empty() && !layout.afternoon.empty();
  const qreal labelWidth = table.width() * 0.13;
  const qreal columnWidth = (table.width() - labelWidth) / dayCount;
  const qreal headRow = unit * 6, gapRow = gap ? unit * 3 : 0;
  const qreal rowHeight = rows > 0 ? (table.height() - headRow - gapRow) / rows : 0;

  const QPen thin(Qt::black, unit * 0.12), thick(Qt::black, unit * 0.3);
  painter.setPen(thin);
  font.setPointSizeF(13);
  painter.setFont(font);
  for (int i = 0; i < dayCount && i < static_cast<int>(layout.days.size()); ++i) {
    const QRectF box(table.left() + labelWidth + i * columnWidth, table.top(), columnWidth, headRow);
    painter.drawRect(box);
    painter.drawText(box, Qt::AlignCenter, weekDayLongName(layout.days[static_cast<std::size_t>(i)]));
  }
  painter.drawRect(QRectF(table.left(), table.top(), labelWidth, headRow));

  qreal y = table.top() + headRow;
  // Draws one period at y and then moves y down by a row, so the calls must run from top to
  // bottom.
  const auto drawRow = [&](int p) {
    const QRectF label(table.left(), y, labelWidth, rowHeight);
    // The line between morning and afternoon leaves the thick pen set, so each row picks the thin
    // one again.
    painter.setPen(thin);
    painter.drawRect(label);
    const QString text = (p == 0 || p == 4 ? halfDayName(p) + u' ' : QString()) +
                         withPeriodTime(periodNumberName(p), model, term, p);
    painter.setFont(fitted(painter, font, 11, text, label.adjusted(unit, 0, -unit, 0)));
    painter.drawText(label, Qt::AlignCenter | Qt::TextWordWrap, text);
    for (int i = 0; i < static_cast<int>(layout.days.size()); ++i) {
      const WeekCell& cell = week.cell(layout.days[static_cast<std::size_t>(i)] * 7 + p);
      const QString upper = cell.upper(), lower = cell.lower();
      const bool preset = cell.keptFree || cell.fixed();
      const QRectF box(table.left() + labelWidth + i * columnWidth, y, columnWidth, rowHeight);
      // Filled before the outline is drawn, as a later fill would cover its inner half.
      if (!cell.taught) painter.fillRect(box, QColor(200, 200, 200));
      else if (preset) painter.fillRect(box, QColor(235, 235, 235));
      painter.drawRect(box);
      if (upper.isEmpty() && teacherWeek && cell.taught) {
        const QString free = teacherFreeText(model, which.index, layout.days[static_cast<std::size_t>(i)] * 7 + p);
        if (!free.isEmpty()) {
          const QRectF inner = box.adjusted(unit, unit * 0.5, -unit, -unit * 0.5);
          // The outline is already there. Half of its width of 0.12 units, or about 1.8 dots, lies
          // inside the box, so one dot of inset leaves it visible.
          painter.fillRect(box.adjusted(1, 1, -1, -1), QColor(245, 235, 215));
          painter.setFont(fitted(painter, font, 11, free, inner));
          painter.drawText(inner, Qt::AlignCenter | Qt::TextWordWrap, free);
        }
      }
      if (upper.isEmpty()) continue;
      const QRectF inner = box.adjusted(unit, unit * 0.5, -unit, -unit * 0.5);
      // The upper text sits at the bottom of its 58 % and the lower at the top of its 42 %, so the
      // two meet at the dividing line whatever their font sizes.
      const QRectF upperBox(inner.left(), inner.top(), inner.width(), inner.height() * 0.58);
      const QRectF lowerBox(inner.left(), upperBox.bottom(), inner.width(), inner.height() - upperBox.height());
      painter.setFont(fitted(painter, font, 16, upper, upperBox));
      painter.drawText(upperBox, Qt::AlignHCenter | Qt::AlignBottom | Qt::TextWordWrap, upper);
      if (!lower.isEmpty()) {
        painter.setFont(fitted(painter, font, 11, lower, lowerBox));
        painter.drawText(lowerBox, Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap, lower);
      }
      // A kept-free cell has no lower text and says 不排 already, so it gets only the shading. In a
      // class's week a preset lesson without a teacher is left unmarked too.
      if (preset && !lower.isEmpty()) {
        painter.setFont(fitted(painter, font, 8, QStringLiteral("固定"), inner));
        painter.drawText(inner, Qt::AlignRight | Qt::AlignTop, QStringLiteral("固定"));
      }
    }
    y += rowHeight;
  };
  for (const int p : layout.morning) drawRow(p);
  if (gap) {
    painter.setPen(thick);
    painter.drawLine(QPointF(table.left(), y + gapRow / 2), QPointF(table.right(), y + gapRow / 2));
    y += gapRow;
  }
  for (const int p : layout.afternoon) drawRow(p);
  if (!notes.isEmpty()) {
    const QRectF box(page.left(), page.bottom() - notesHeight + unit, page.width(), notesHeight - unit);
    painter.setPen(QPen(Qt::black));
    painter.setFont(fitted(painter, font, 11, notes, box));
    painter.drawText(box, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWordWrap, notes);
  }
  painter.restore();
}

QString printWeeks(const SchoolModel& model, const PrintHeading& heading, const std::vector<PrintedWeek>& weeks,
                   const QString& path) {
  if (weeks.empty()) return QStringLiteral("没有可打印的课表");
  // Asked before anything is drawn, so a target that cannot be replaced costs no rendering.
  if (const QString problem = replaceTargetProblem(path); !problem.isEmpty()) return problem;
  // The pages are made in memory and then replace the file whole, like any
  // other file the program writes.
  QBuffer pdf;
  pdf.open(QIODevice::WriteOnly);
  auto writer = std::make_unique<QPdfWriter>(&pdf);
  writer->setResolution(kResolution);
  writer->setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Landscape, QMarginsF(12, 12, 12, 12),
                                    QPageLayout::Millimeter));
  writer->setTitle(heading.schoolName.trimmed().isEmpty() ? QStringLiteral("课程表")
                                                          : heading.schoolName.trimmed() + QStringLiteral(" 课程表"));
  writer->setCreator(QStringLiteral("Kelvora"));
  // Declared after the writer, so an early return destroys the painter before the device it paints
  // on.
  QPainter painter;
  if (!painter.begin(writer.get()))
    return QStringLiteral("无法写入文件 %1，请检查路径和写入权限。").arg(QFileInfo(path).absoluteFilePath());
  // Only the size is taken: the painter's origin already lies inside the margins, so adding the
  // rectangle's own corner would shift the drawing by them twice.
  const QRectF page(QPointF(0, 0), QSizeF(writer->pageLayout().paintRectPixels(kResolution).size()));
  for (std::size_t i = 0; i < weeks.size(); ++i) {
    // The first page is opened by begin(); a call for week 0 would leave a blank sheet in front.
    if (i > 0) writer->newPage();
    paintWeek(painter, page, model, heading, weeks[i]);
  }
  // Ending the painter completes the PDF, so the buffer must not be read before this.
  if (!painter.end()) return QStringLiteral("写入文件 %1 时出错。").arg(QFileInfo(path).absoluteFilePath());
  writer.reset();
  return replaceFile(path, pdf.data());
}

QString printWeek(const SchoolModel& model, const PrintHeading& heading, const PrintedWeek& week, const QString& path) {
  return printWeeks(model, heading, {week}, path);
}

// A school without classes yields no weeks, and printWeeks answers with its message instead of
// writing a file.
QString printClasses(const SchoolModel& model, const PrintHeading& heading, const QString& path) {
  return printWeeks(model, heading, classWeeks(model), path);
}

QString printTeachers(const SchoolModel& model, const PrintHeading& heading, const QString& path) {
  return printWeeks(model, heading, teacherWeeks(model), path);
}

}  // namespace kelvora
