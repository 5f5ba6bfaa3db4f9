#pragma once

#include "schoolmodel.h"

#include <QDialog>

#include <vector>

class QComboBox;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace kelvora {

class Dialogs;
class WeekSlotGrid;

// The subject groups' meetings (教研活动) and the shared venues' limits,
// edited on copies: the school takes them only when the user confirms.
class ActivitiesDialog : public QDialog {
  Q_OBJECT
 public:
  ActivitiesDialog(const SchoolModel& model, Dialogs& dialogs, QWidget* parent = nullptr);

  const std::vector<Activity>& activities() const { return activities_; }
  const std::vector<VenueLimit>& venueLimits() const { return venueLimits_; }

  // The buttons' actions; false (after a message) when the input was refused.
  bool addActivity();
  bool changeActivity();
  bool removeActivity();
  bool addVenueLimit();
  bool removeVenueLimit();

 private:
  // The activity in the fields, or false after saying what is missing.
  bool activityFromFields(Activity& out, int replacing);
  void showActivities(int current);
  void showVenueLimits(int current);
  void loadActivity(int row);

  const SchoolModel& model_;
  Dialogs& dialogs_;
  std::vector<Activity> activities_;
  std::vector<VenueLimit> venueLimits_;

  QListWidget* activityList_;
  QLineEdit* activityName_;
  QComboBox* activitySubject_;
  WeekSlotGrid* activitySlots_;
  QListWidget* venueList_;
  QComboBox* venueSubject_;
  QLineEdit* venueMax_;
};

}  // namespace kelvora
