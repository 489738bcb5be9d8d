// shared_list.h - An optional list that copies share until one of them is written.
#pragma once

#include <atomic>
#include <cstddef>
#include <initializer_list>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace pelkor {

// Reads like std::optional<std::vector<T>>. A design element is copied for every drag step,
// undo snapshot and draft, and its points may number a hundred thousand: copies share one list
// until one of them is written through a non-const access, which then takes a list of its own
// (if it still shares one). Read through a const reference wherever nothing is written, so
// that reading does not copy.
//
// Several threads may hold copies of one list (a worker reads a copy of the project); the list
// is never written while shared. A reference taken through a non-const access must not be kept
// across a copy of its owner: the copy would share what the reference then writes.
template <class T>
class SharedList {
  public:
    using value_type = std::vector<T>;

    SharedList() = default;
    SharedList(std::nullopt_t) {}  // NOLINT: implicit, as for std::optional
    SharedList(value_type list)    // NOLINT: implicit, assigned like the list it holds
        : list_(std::make_shared<value_type>(std::move(list))) {}
    SharedList(std::initializer_list<T> list) : SharedList(value_type(list)) {}
    SharedList(std::optional<value_type> list) {  // NOLINT: implicit
        if (list) {
            list_ = std::make_shared<value_type>(std::move(*list));
        }
    }

    SharedList& operator=(std::nullopt_t) {
        list_.reset();
        return *this;
    }

    bool has_value() const { return list_ != nullptr; }
    explicit operator bool() const { return has_value(); }

    const value_type& operator*() const { return *list_; }
    const value_type* operator->() const { return list_.get(); }
    const value_type& value() const {
        if (!list_) {
            throw std::bad_optional_access();
        }
        return *list_;
    }
    value_type value_or(value_type fallback) const { return list_ ? *list_ : std::move(fallback); }

    // Writing: the list is made this copy's own first.
    value_type& operator*() { return own(); }
    value_type* operator->() { return &own(); }
    value_type& value() {
        if (!list_) {
            throw std::bad_optional_access();
        }
        return own();
    }

    template <class... Args>
    value_type& emplace(Args&&... args) {
        list_ = std::make_shared<value_type>(std::forward<Args>(args)...);
        return *list_;
    }
    void reset() { list_.reset(); }

    // Whether both hold the very same list: true for copies of one another not written since.
    bool sharesWith(const SharedList& other) const { return list_ == other.list_; }

    friend bool operator==(const SharedList& a, const SharedList& b) {
        if (a.list_ == b.list_) {
            return true;
        }
        return a.list_ && b.list_ && *a.list_ == *b.list_;
    }
    friend bool operator==(const SharedList& a, std::nullopt_t) { return !a.list_; }
    friend bool operator==(const SharedList& a, const std::optional<value_type>& b) {
        return a.list_ ? b && *a.list_ == *b : !b;
    }

  private:
    value_type& own() {
        if (list_ && list_.use_count() != 1) {
            list_ = std::make_shared<value_type>(std::as_const(*list_));
        } else {
            // Sole owner: whatever another thread read before it let go of its copy is done.
            std::atomic_thread_fence(std::memory_order_acquire);
        }
        return *list_;
    }

    std::shared_ptr<value_type> list_;
};

}  // namespace pelkor
