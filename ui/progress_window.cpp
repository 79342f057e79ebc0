#include "ui/progress_window.h"

#include "config/syntax.h"
#include "ui/dialog_window.h"

namespace rq {
namespace {

// Client area, line and bar, in pixels at 96 dpi.
constexpr int32_t kClientWidth = 360;
constexpr int32_t kMargin = 16;
constexpr int32_t kLineTop = 12;
constexpr int32_t kLineGap = 8;
constexpr int32_t kBottomMargin = 14;
constexpr int32_t kBarHeight = 20;

WindowPoint Centred(ProgressWindowing& windowing, WindowSize outer) {
  const WindowSize screen = windowing.ScreenSize();
  return {(screen.width - outer.width) / 2, (screen.height - outer.height) / 2};
}

}  // namespace

Text ProgressLineText(const Text& line, const Text& item, int32_t percent) {
  return ReplaceAll(ReplaceAll(line, u"{{File}}", item), u"{{Percent}}", IntegerToText(percent));
}

void ProgressWindow::Start(const Text& title, const Text& line, const Text& item_root) {
  title_ = title;
  line_ = line;
  item_root_ = item_root;
  if (!item_root_.empty() && item_root_.back() != u'\\') item_root_ += u'\\';
  started_ = true;
  closed_ = false;
  start_ticks_ = env_.TickCount();
}

void ProgressWindow::Begin(uint64_t total) {
  total_ = total;
  done_ = 0;
}

void ProgressWindow::Item(const Text& name) {
  // Shown the way Windows writes paths, below the folder the work is in.
  std::size_t same = 0;
  const char16_t* root = item_root_.data();
  const char16_t* item = name.data();
  while (same < item_root_.size() && same < name.size() && item[same] == root[same]) ++same;
  item_ = name.substr(same == item_root_.size() && name.size() > same ? same : 0);
  for (char16_t& c : item_) {
    if (c == u'/') c = u'\\';
  }
  shown_percent_ = -1;
  if (window_ != nullptr) ShowLine(false);
}

void ProgressWindow::Advance(uint64_t bytes) {
  done_ += bytes;
  if (!started_ || closed_ || windowing_ == nullptr) return;
  if (window_ == nullptr) {
    // A signed difference of tick counts holds across the counter's wrap.
    if (static_cast<int32_t>(env_.TickCount() - start_ticks_) < static_cast<int32_t>(kShowAfterMs)) return;
    Open();
    if (window_ == nullptr) {
      closed_ = true;  // no window to be had: the installation goes on without one
      return;
    }
  }
  const int32_t position = Position();
  if (position != shown_position_) {
    windowing_->SetControlState(bar_, position);
    shown_position_ = position;
  }
  ShowLine(false);
  windowing_->PumpMessages();
  // Dragged onto a display of another scale meanwhile.
  if (window_ != nullptr && windowing_->Dpi(window_) != metrics_.dpi) LayOut(false);
}

void ProgressWindow::Close() {
  if (window_ != nullptr) windowing_->DestroyWindow(window_);
  window_ = nullptr;
  line_control_ = nullptr;
  bar_ = nullptr;
  closed_ = true;
}

void ProgressWindow::Open() {
  const WindowSize outer = windowing_->OuterSize({ScalePixels(kClientWidth, windowing_->Dpi(nullptr)), 0});
  window_ = windowing_->CreateProgressWindow(Centred(*windowing_, outer), outer, title_);
  if (window_ == nullptr) return;
  // The line comes first, so that a screen reader names the bar by it; the
  // bar's own text names the work.
  line_control_ = windowing_->CreateControl(window_, ControlKind::kStatusLine, 0, 0, 0, 0, Text());
  bar_ = windowing_->CreateControl(window_, ControlKind::kProgressBar, 0, 0, 0, 0, title_);
  LayOut(true);
  shown_position_ = -1;
  shown_percent_ = -1;
  ShowLine(true);
  windowing_->ShowWindow(window_);
}

// Every size at the window's scale; the line is as high as its font's letters.
void ProgressWindow::LayOut(bool place_window) {
  metrics_ = ComputeLayoutMetrics(*windowing_, window_);
  const LayoutMetrics& m = metrics_;
  const int32_t margin = m.Px(kMargin);
  const int32_t line_top = m.Px(kLineTop);
  const int32_t width = m.Px(kClientWidth - 2 * kMargin);
  MoveControlTo(*windowing_, line_control_, {margin, line_top, width, m.TextHeight()});
  const int32_t bar_y = line_top + m.TextHeight() + m.Px(kLineGap);
  const WindowSize client{m.Px(kClientWidth), bar_y + m.Px(kBarHeight + kBottomMargin)};
  MoveControlTo(*windowing_, bar_, {margin, bar_y, width, m.Px(kBarHeight)});
  if (place_window) {
    const WindowSize outer = windowing_->OuterSize(client);
    windowing_->PlaceWindow(window_, Centred(*windowing_, outer), outer);
  } else {
    windowing_->SetClientSize(window_, client);
  }
}

void ProgressWindow::ShowLine(bool now) {
  const int32_t percent = total_ == 0 || done_ >= total_ ? 100 : static_cast<int32_t>(done_ * 100 / total_);
  if (percent == shown_percent_) return;  // and the item is the one shown
  const uint32_t ticks = env_.TickCount();
  if (!now && static_cast<int32_t>(ticks - line_ticks_) < static_cast<int32_t>(kLineEveryMs)) return;
  // A name too long for the line loses characters in its middle, so that its
  // start, its end (the file's own name) and the share done stay in sight in
  // every language. (The control's own path shortening keeps only what
  // follows the last backslash, and cuts the share off a long name.)
  const int32_t room = metrics_.Px(kClientWidth - 2 * kMargin);
  Text shown = ProgressLineText(line_, item_, percent);
  for (std::size_t keep = item_.size(); keep > 1 && windowing_->MeasureTextWidth(window_, shown) > room;) {
    const std::size_t head = --keep / 2;
    Text shortened(item_.data(), head);
    shortened += u'\u2026';
    shortened.append(item_, item_.size() - (keep - head), Text::npos);
    shown = ProgressLineText(line_, shortened, percent);
  }
  windowing_->SetControlText(line_control_, shown);
  shown_percent_ = percent;
  line_ticks_ = ticks;
}

// Bytes done out of the total, in steps of the bar's range; full when the
// total is unknown (0) or has been passed.
int32_t ProgressWindow::Position() const {
  if (total_ == 0 || done_ >= total_) return kProgressRange;
  return static_cast<int32_t>(done_ * kProgressRange / total_);
}

}  // namespace rq
