#include "prerunchecksui.h"

#include "dialogs.h"
#include "prerunchecks.h"
#include "teachingunits.h"

#include <QApplication>

namespace kelvora {

bool runPreRunChecks(const SchoolModel& m, const std::vector<TeacherRow>& teacherRows, Dialogs& dialogs) {
  // The proofs over a large school take a few seconds: the pointer says so.
  QApplication::setOverrideCursor(Qt::WaitCursor);
  const std::vector<PreRunMessage> messages = preRunMessages(m, teacherRows, teachingUnitCount(m));
  QApplication::restoreOverrideCursor();
  return walkPreRunMessages(messages, [&dialogs](const PreRunMessage& message) {
    if (!message.question) {
      // A proof that no timetable exists says so; the load checks' own
      // messages (M1 to M4) stand as they are.
      const bool proof = message.check >= PreRunCheck::ClassSlots;
      dialogs.message(proof ? QStringLiteral("无法完成：") + message.text : message.text, MessageButtons::Ok);
      return PreRunAnswer::Yes;
    }
    switch (dialogs.message(message.text, MessageButtons::YesNoCancel, MessageIcon::Critical)) {
      case MessageAnswer::No: return PreRunAnswer::No;
      case MessageAnswer::Cancel: return PreRunAnswer::Cancel;
      default: return PreRunAnswer::Yes;
    }
  });
}

}  // namespace kelvora
