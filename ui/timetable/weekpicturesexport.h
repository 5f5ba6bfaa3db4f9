#pragma once

#include "timetableprint.h"

#include <QString>

#include <functional>
#include <vector>

namespace kelvora {

class Dialogs;

// 导出图片…: asks where (a folder, made when it is new), then for the pages'
// heading, writes one PNG per week there and says where they are, with a
// 打开文件夹 button.
// `confirm` (may be empty) may change the heading or call it off.
void exportWeekPictures(Dialogs& dialogs, const SchoolModel& model, PrintHeading heading,
                        const std::function<bool(PrintHeading&)>& confirm, const std::vector<PrintedWeek>& weeks,
                        const QString& suggestedFolder);

}  // namespace kelvora
