// Shared pieces of the window tests: a fixture that gives every test its
// own start folder and application data folder, and a helper that answers
// the modal dialogs a command opens.
#pragma once

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/temp_folder.h"
#include "ui/dir_list.h"
#include "ui/main_window.h"

namespace nolvar::testing {

// A message box as the user saw it.
struct SeenMessage {
  QString title;
  QString text;
  bool no_icon = false;
  bool only_ok = false;  // a single button, and it is OK
  bool modal = false;
};

// Answers the modal dialogs that open while it lives: every 10 ms the
// active modal widget, if any, goes to `answer`, which must close it.
class ModalAnswerer {
 public:
  explicit ModalAnswerer(std::function<void(QWidget*)> answer) : answer_(std::move(answer)) {
    QObject::connect(&timer_, &QTimer::timeout, [this] {
      QWidget* modal = QApplication::activeModalWidget();
      if (modal != nullptr && modal->isVisible()) answer_(modal);
    });
    timer_.start(10);
  }

 private:
  std::function<void(QWidget*)> answer_;
  QTimer timer_;
};

// Records every message box into `seen` and presses its OK button; calls
// `on_message` first, while the box is open. Any other dialog fails the
// test and is rejected.
inline std::unique_ptr<ModalAnswerer> AnswerMessages(std::vector<SeenMessage>& seen,
                                                     std::function<void()> on_message = {}) {
  return std::make_unique<ModalAnswerer>([&seen, on_message](QWidget* modal) {
    auto* box = qobject_cast<QMessageBox*>(modal);
    if (box == nullptr) {
      ADD_FAILURE() << "unexpected dialog " << modal->metaObject()->className();
      modal->close();
      return;
    }
    if (on_message) on_message();
    const QList<QAbstractButton*> buttons = box->buttons();
    seen.push_back({box->windowTitle(), box->text(), box->icon() == QMessageBox::NoIcon,
                    buttons.size() == 1 && box->standardButton(buttons[0]) == QMessageBox::Ok,
                    box->isModal()});
    if (!buttons.isEmpty()) buttons[0]->click();
  });
}

class WindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
#ifdef _WIN32
    _wputenv_s(L"ProgramData", data_home_.path().c_str());
#else
    qputenv("XDG_DATA_HOME", QByteArray::fromStdString(data_home_.path().native()));
#endif
    std::filesystem::current_path(start_.path());
  }
  void TearDown() override {
    window_.reset();
    std::filesystem::current_path(std::filesystem::temp_directory_path());
  }

  // Builds the window in the start folder; opens and shows it on request.
  NolvarFileConvertMain& MakeWindow(bool open = true, bool show = true) {
    window_ = std::make_unique<NolvarFileConvertMain>();
    if (open) window_->Open();
    if (show) {
      window_->show();
      EXPECT_TRUE(QTest::qWaitForWindowExposed(window_.get()));
    }
    return *window_;
  }

  template <typename T>
  T* Find(const char* name) const {
    T* control = window_->findChild<T*>(QString::fromUtf8(name));
    EXPECT_NE(control, nullptr) << name;
    return control;
  }

  std::filesystem::path ResumePath() const {
    return data_home_.path() / "NolvarFileConvert" / "resume_(V1.30).txt";
  }

  TempFolder data_home_;  // XDG_DATA_HOME or ProgramData: the application folder goes inside
  TempFolder start_;      // the current directory the window starts in
  std::unique_ptr<NolvarFileConvertMain> window_;
};

// Clicks the name of `item` in the folder tree, as the user chooses a folder.
inline void ClickItem(DirList* tree, QTreeWidgetItem* item) {
  ASSERT_NE(item, nullptr);
  tree->scrollToItem(item);
  QApplication::processEvents();  // lets the tree lay out its rows
  const QPoint name = tree->visualItemRect(item).topLeft() + QPoint(4, 4);
  ASSERT_TRUE(tree->viewport()->rect().contains(name));
  QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, name);
}

// The lines of a text file split at CR LF.
inline std::vector<std::string> CrLfLines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t begin = 0;
  for (std::size_t end; (end = text.find("\r\n", begin)) != std::string::npos; begin = end + 2) {
    lines.push_back(text.substr(begin, end - begin));
  }
  if (begin < text.size()) lines.push_back(text.substr(begin));
  return lines;
}

}  // namespace nolvar::testing
