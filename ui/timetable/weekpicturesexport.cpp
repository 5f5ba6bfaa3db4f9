/*
 * Takes the user from a list of weeks to a folder of PNG pictures, one question at a time. Backing
 * out of the folder or heading question returns before writeWeekPictures runs.
 */
#include "weekpicturesexport.h"

#include "dialogs.h"
#include "weekpictures.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>

namespace kelvora {

void exportWeekPictures(Dialogs& dialogs, const SchoolModel& model, PrintHeading heading,
                        const std::function<bool(PrintHeading&)>& confirm, const std::vector<PrintedWeek>& weeks,
                        const QString& suggestedFolder) {
  if (weeks.empty()) {
    dialogs.message(QStringLiteral("没有可导出的课表。"));
    return;
  }
  const std::optional<QString> chosen =
      dialogs.saveFile(QStringLiteral("导出图片到文件夹（每周一张 PNG 图片）"), QStringLiteral("文件夹 (*)"), suggestedFolder);
  if (!chosen || chosen->isEmpty()) return;
  if (confirm && !confirm(heading)) return;
  // Restored right after the writing, so the dialogs below don't appear under the wait cursor.
  QApplication::setOverrideCursor(Qt::WaitCursor);
  const WeekPictures result = writeWeekPictures(model, heading, weeks, *chosen);
  QApplication::restoreOverrideCursor();
  const QString folder = QDir::toNativeSeparators(QFileInfo(*chosen).absoluteFilePath());
  if (result.written.isEmpty()) {
    dialogs.message(result.error, MessageButtons::Ok, MessageIcon::Warning);
    return;
  }
  // The count goes in first and the folder last, so a "%1" inside a folder name is not replaced.
  QString text = QStringLiteral("已导出 %1 张图片到以下文件夹：\n%2").arg(result.written.size()).arg(folder);
  // Some pictures were written but an error came too: one message carries both, error first.
  if (!result.error.isEmpty()) text = result.error + QStringLiteral("\n\n") + text;
  // showFolder runs only if the user picks the button; the warning follows only if it returns
  // false.
  if (dialogs.messageWithAction(text, QStringLiteral("打开文件夹")) && !dialogs.showFolder(*chosen))
    dialogs.message(QStringLiteral("无法打开文件夹：本机没有能打开文件夹的程序（xdg-open），或它没有打开。"
                                   "请在文件管理器中打开：\n%1")
                        .arg(folder),
                    MessageButtons::Ok, MessageIcon::Warning);
}

}  // namespace kelvora
