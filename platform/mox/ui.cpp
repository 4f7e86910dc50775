/*
 * Keeps a dialog's node tree alive through reference counts and gives the controls their value
 * rules. Setters clamp silently; NotifyChanged is the separate step that calls the listeners.
 */
#include "platform/mox/ui.h"

#include <cmath>

void intrusive_ptr_add_ref(moxui::ui::UI_Node* node) { ++node->refs_; }

// Nodes start at zero references, so the first RefPtr owns the node and the last one to go deletes
// it.
void intrusive_ptr_release(moxui::ui::UI_Node* node) {
  if (--node->refs_ == 0) delete node;
}

namespace moxui::ui {

UI_Node::UI_Node(std::string kind, std::string identifier) : kind_(std::move(kind)), identifier_(std::move(identifier)) {}

UI_Node::~UI_Node() = default;

void UI_Node::AddChild(UI_Node* child) {
  // The parent link is a plain pointer: counted references both ways would form a cycle that is
  // never freed.
  child->parent_ = this;
  children_.emplace_back(child);
}

UI_Node* UI_Node::FindByIdentifier(const std::string& identifier) {
  // Nodes without an identifier are never matched, even when the search text is empty.
  if (!identifier.empty() && identifier_ == identifier) return this;
  for (const auto& c : children_)
    if (UI_Node* found = c->FindByIdentifier(identifier)) return found;
  return nullptr;
}

void UI_Dialog::SetButtons(controls::UI_Button* ok, controls::UI_Button* cancel) {
  ok_ = ok;
  cancel_ = cancel;
}

}  // namespace moxui::ui

namespace moxui::controls {

void UI_InteractiveControlView::NotifyWhenChangedInteractively(std::shared_ptr<ChangeCallback> callback) {
  if (callback) listeners_.push_back(std::move(callback));
}

void UI_InteractiveControlView::NotifyChanged(int32_t change) {
  const UI_InteractiveControlChangedMessage message(this, change);
  const auto listeners = listeners_;  // a listener may add listeners
  for (const auto& l : listeners) (*l)(message);
}

void UI_Popup::SetItems(const std::vector<std::u16string>& items) {
  items_ = items;
  // The index is kept, not the text: value 2 stays 2 with three new items but becomes 0 with two.
  if (value_ < 0 || static_cast<size_t>(value_) >= items_.size()) value_ = 0;
}

void UI_Popup::SetValue(int32_t index) {
  if (items_.empty()) {
    value_ = 0;
    return;
  }
  const int32_t last = static_cast<int32_t>(items_.size()) - 1;
  value_ = index < 0 ? 0 : (index > last ? last : index);
}

UI_HotTextNumber::UI_HotTextNumber(std::string kind, std::string identifier, double min_value, double max_value)
    : UI_InteractiveControlView(std::move(kind), std::move(identifier)),
      min_(min_value),
      max_(max_value < min_value ? min_value : max_value),
      value_(min_) {}

void UI_HotTextNumber::SetValue(double value) {
  // NaN compares false with both limits and would be stored by the clamp below.
  if (std::isnan(value)) return;
  value_ = value < min_ ? min_ : (value > max_ ? max_ : value);
}

}  // namespace moxui::controls
