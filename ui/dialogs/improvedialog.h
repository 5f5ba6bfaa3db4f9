#pragma once

#include "qualityscorer.h"
#include "timetablequality.h"

#include <QDialog>

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <thread>

class QLabel;
class QProgressBar;
class QPushButton;
class QSpinBox;
class QTableWidget;
class QTimer;

namespace kelvora {

class Dialogs;
class SchoolSession;
struct ImproveResult;

// 优化课表: the weights of the objective, a search on a worker thread with a
// progress bar and the objective falling as it runs, 停止 that keeps the best
// week found, and the measures before and after. The improved week goes into
// the school as one step named 优化课表, which 撤销 takes back whole.
class ImproveDialog : public QDialog {
  Q_OBJECT
 public:
  ImproveDialog(SchoolSession& session, Dialogs& dialogs, QWidget* parent = nullptr);
  ~ImproveDialog() override;

  QualityWeights weights() const;
  void setWeights(const QualityWeights& weights);
  // Starts the search with the weights shown; false (after a message) when
  // the school has no timetable or a search is running.
  bool start();
  void stop();
  bool running() const { return worker_.joinable(); }
  // Waits for a running search and applies its week (for tests).
  void finish();

 protected:
  void reject() override;

 private:
  void poll();
  void applyResult();
  void showFigures(const TimetableQuality& before, const TimetableQuality* after);

  SchoolSession& session_;
  Dialogs& dialogs_;
  std::array<QSpinBox*, 5> weightBoxes_{};
  QSpinBox* maxRun_;
  QSpinBox* seed_;
  QProgressBar* progress_;
  QLabel* objective_;
  QTableWidget* figures_;
  QPushButton* startButton_;
  QPushButton* stopButton_;
  QPushButton* closeButton_;
  QTimer* timer_;

  std::thread worker_;
  std::atomic<bool> stopFlag_{false};
  std::atomic<bool> done_{false};
  std::atomic<std::uint64_t> steps_{0}, totalSteps_{1};
  std::atomic<std::int64_t> best_{0};
  std::int64_t before_ = 0;
  TimetableQuality qualityBefore_;
  std::unique_ptr<ImproveResult> result_;
};

}  // namespace kelvora
