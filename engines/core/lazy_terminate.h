// Lazily initialised client objects. Every one is a static object linked into one list by its
// constructor; start-up initialises the list and shut-down terminates it.
#pragma once

#include <cstdint>

namespace MIV_T_NMT {

template <typename Element>
class double_linked_list_element;

template <typename Element>
struct MIVDLLEParent {
  double_linked_list_element<Element>* first;
  int32_t count;
  Element* First() const noexcept { return static_cast<Element*>(first); }
};

// A list element with the fields {next, previous, parent}; it unlinks itself when destroyed.
// Links point at this base, so that linking during construction needs no downcast.
template <typename Element>
class double_linked_list_element {
 public:
  explicit double_linked_list_element(MIVDLLEParent<Element>* parent) noexcept
      : next_(parent->first), previous_(nullptr), parent_(parent) {
    if (next_) next_->previous_ = this;
    parent->first = this;
    ++parent->count;
  }
  virtual ~double_linked_list_element() {
    if (next_) next_->previous_ = previous_;
    if (previous_)
      previous_->next_ = next_;
    else
      parent_->first = next_;
    --parent_->count;
  }
  double_linked_list_element(const double_linked_list_element&) = delete;
  double_linked_list_element& operator=(const double_linked_list_element&) = delete;

  Element* Next() const noexcept { return static_cast<Element*>(next_); }

 private:
  double_linked_list_element* next_;
  double_linked_list_element* previous_;
  MIVDLLEParent<Element>* parent_;
};

class LazyTerminate : public double_linked_list_element<LazyTerminate> {
 public:
  LazyTerminate();
  virtual bool Initialize() { return true; }
  // Releases what the object caches from the broker.
  virtual void Terminate() = 0;
  // Forgets what it caches without calling the broker.
  virtual void Reset() = 0;
};

MIVDLLEParent<LazyTerminate>& LazyList();

}  // namespace MIV_T_NMT

// Initialize on every lazy object from the first; at the first failure (false or an exception)
// the ones before it are terminated and the result is false.
bool RunAutoRegistrations();
// Terminate on every lazy object; an exception of one does not stop the others.
void TerminateLazyObjects() noexcept;
void ResetLazyObjects() noexcept;
