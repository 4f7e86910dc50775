// moxui: the tree of a dialog's nodes and its controls. Nodes are reference-counted
// (moxcore::RefPtr, or boost::intrusive_ptr through intrusive_ptr_add_ref/release); a dialog
// owns its tree. Values set by code notify no one; values the user changes notify the control's
// listeners with change kind 2.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace moxui::ui {
class UI_Node;
}
void intrusive_ptr_add_ref(moxui::ui::UI_Node* node);
void intrusive_ptr_release(moxui::ui::UI_Node* node);

namespace moxcore {

template <class T>
class RefPtr {
 public:
  RefPtr() = default;
  RefPtr(T* p) : p_(p) {  // NOLINT: a raw node converts, taking a reference
    if (p_) intrusive_ptr_add_ref(p_);
  }
  RefPtr(const RefPtr& o) : RefPtr(o.p_) {}
  RefPtr& operator=(RefPtr o) {
    std::swap(p_, o.p_);
    return *this;
  }
  ~RefPtr() {
    if (p_) intrusive_ptr_release(p_);
  }
  T* get() const { return p_; }
  T* operator->() const { return p_; }
  T& operator*() const { return *p_; }
  explicit operator bool() const { return p_ != nullptr; }

 private:
  T* p_ = nullptr;
};

}  // namespace moxcore

namespace moxui::ui {

class UI_Node {
 public:
  UI_Node(std::string kind, std::string identifier);
  virtual ~UI_Node();
  UI_Node(const UI_Node&) = delete;
  UI_Node& operator=(const UI_Node&) = delete;

  const std::string& kind() const { return kind_; }             // the script's node kind ("mox_popup")
  const std::string& identifier() const { return identifier_; } // empty when the script gave none
  const std::u16string& label() const { return label_; }
  void set_label(std::u16string label) { label_ = std::move(label); }
  // Properties as the script wrote them (numbers as their text).
  std::map<std::string, std::string>& properties() { return properties_; }
  const std::map<std::string, std::string>& properties() const { return properties_; }

  void AddChild(UI_Node* child);
  const std::vector<moxcore::RefPtr<UI_Node>>& children() const { return children_; }
  UI_Node* parent() const { return parent_; }
  void DetachFromParent() { parent_ = nullptr; }
  // The first node at or below this one with that identifier, or null.
  UI_Node* FindByIdentifier(const std::string& identifier);

 private:
  friend void ::intrusive_ptr_add_ref(UI_Node*);
  friend void ::intrusive_ptr_release(UI_Node*);
  int refs_ = 0;
  std::string kind_, identifier_;
  std::u16string label_;
  std::map<std::string, std::string> properties_;
  std::vector<moxcore::RefPtr<UI_Node>> children_;
  UI_Node* parent_ = nullptr;
};

}  // namespace moxui::ui

namespace moxui::controls {

class UI_ControlView;

// A message a control sends to its listeners.
class UI_ControlMessage {
 public:
  explicit UI_ControlMessage(UI_ControlView* control) : control_(control) {}
  virtual ~UI_ControlMessage() = default;
  UI_ControlView* GetControl() const { return control_; }

 private:
  UI_ControlView* control_;
};

enum { kChangeByUser = 2 };

class UI_InteractiveControlChangedMessage : public UI_ControlMessage {
 public:
  UI_InteractiveControlChangedMessage(UI_ControlView* control, int32_t change) : UI_ControlMessage(control), change_(change) {}
  int32_t GetChangeMessage() const { return change_; }   // kChangeByUser for the user's changes

 private:
  int32_t change_;
};

class UI_ControlView : public ui::UI_Node {
 public:
  using UI_Node::UI_Node;
  void SetDisabled(bool disabled) { disabled_ = disabled; }
  bool IsDisabled() const { return disabled_; }

 private:
  bool disabled_ = false;
};

class UI_InteractiveControlView : public UI_ControlView {
 public:
  using UI_ControlView::UI_ControlView;
  using ChangeCallback = std::function<void(const UI_InteractiveControlChangedMessage&)>;
  // The callback runs after every change the user makes, in the order of registration.
  void NotifyWhenChangedInteractively(std::shared_ptr<ChangeCallback> callback);
  void NotifyChanged(int32_t change);   // used by the library when the user changed the value

 private:
  std::vector<std::shared_ptr<ChangeCallback>> listeners_;
};

class UI_Popup : public UI_InteractiveControlView {
 public:
  using UI_InteractiveControlView::UI_InteractiveControlView;
  void SetItems(const std::vector<std::u16string>& items);   // keeps the value when it is still an item, else 0
  const std::vector<std::u16string>& GetItems() const { return items_; }
  void SetValue(int32_t index);                              // clamped to the items
  int32_t GetValue() const { return value_; }

 private:
  std::vector<std::u16string> items_;
  int32_t value_ = 0;
};

class UI_Checkbox : public UI_InteractiveControlView {
 public:
  using UI_InteractiveControlView::UI_InteractiveControlView;
  void SetValue(bool on) { on_ = on; }
  bool GetValue() const { return on_; }

 private:
  bool on_ = false;
};

class UI_HotTextNumber : public UI_InteractiveControlView {
 public:
  UI_HotTextNumber(std::string kind, std::string identifier, double min_value, double max_value);
  void SetValue(double value);                               // clamped to the limits
  double GetValue() const { return value_; }
  double GetMinValue() const { return min_; }
  double GetMaxValue() const { return max_; }

 private:
  double min_, max_, value_;
};

class UI_StaticText : public UI_ControlView {
 public:
  using UI_ControlView::UI_ControlView;
};

class UI_Button : public UI_InteractiveControlView {
 public:
  using UI_InteractiveControlView::UI_InteractiveControlView;
};

}  // namespace moxui::controls

namespace moxui::ui {

// The dialog: the script's "mox_dialog" node. It closes with a result: 1 for the OK button, 0 for
// Cancel (or any other way of closing).
class UI_Dialog : public UI_Node {
 public:
  using UI_Node::UI_Node;
  void SetButtons(controls::UI_Button* ok, controls::UI_Button* cancel);
  controls::UI_Button* ok_button() const { return ok_; }
  controls::UI_Button* cancel_button() const { return cancel_; }
  int32_t GetResult() const { return result_; }
  void Close(int32_t result) { result_ = result; }

 private:
  controls::UI_Button* ok_ = nullptr;
  controls::UI_Button* cancel_ = nullptr;
  int32_t result_ = 0;
};

}  // namespace moxui::ui
