// shared_list.h - An optional list that copies share until one of them is written.
#pragma once

#include <atomic>
#include <cstddef>
#include <initializer_list>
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
        : block_(new Block(std::move(list))) {}
    SharedList(std::initializer_list<T> list) : SharedList(value_type(list)) {}
    SharedList(std::optional<value_type> list) {  // NOLINT: implicit
        if (list) {
            block_ = new Block(std::move(*list));
        }
    }
    SharedList(const SharedList& other) : block_(other.block_) {
        if (block_) {
            block_->refs.fetch_add(1, std::memory_order_relaxed);
        }
    }
    SharedList(SharedList&& other) noexcept : block_(std::exchange(other.block_, nullptr)) {}
    SharedList& operator=(SharedList other) noexcept {
        std::swap(block_, other.block_);
        return *this;
    }
    ~SharedList() { release(); }

    SharedList& operator=(std::nullopt_t) {
        reset();
        return *this;
    }

    bool has_value() const { return block_ != nullptr; }
    explicit operator bool() const { return has_value(); }

    const value_type& operator*() const { return block_->list; }
    const value_type* operator->() const { return &block_->list; }
    const value_type& value() const {
        if (!block_) {
            throw std::bad_optional_access();
        }
        return block_->list;
    }
    value_type value_or(value_type fallback) const {
        return block_ ? block_->list : std::move(fallback);
    }

    // Writing: the list is made this copy's own first.
    value_type& operator*() { return own(); }
    value_type* operator->() { return &own(); }
    value_type& value() {
        if (!block_) {
            throw std::bad_optional_access();
        }
        return own();
    }

    template <class... Args>
    value_type& emplace(Args&&... args) {
        Block* fresh = new Block(value_type(std::forward<Args>(args)...));
        release();
        block_ = fresh;
        return block_->list;
    }
    void reset() {
        release();
        block_ = nullptr;
    }

    // Whether both hold the very same list: true for copies of one another not written since.
    bool sharesWith(const SharedList& other) const { return block_ == other.block_; }

    friend bool operator==(const SharedList& a, const SharedList& b) {
        if (a.block_ == b.block_) {
            return true;
        }
        return a.block_ && b.block_ && a.block_->list == b.block_->list;
    }
    friend bool operator==(const SharedList& a, std::nullopt_t) { return !a.block_; }
    friend bool operator==(const SharedList& a, const std::optional<value_type>& b) {
        return a.block_ ? b && a.block_->list == *b : !b;
    }

  private:
    struct Block {
        explicit Block(value_type l) : list(std::move(l)) {}
        std::atomic<long> refs{1};
        value_type list;
    };

    value_type& own() {
        // The acquire pairs with the release of a copy let go on another thread, so whatever
        // that thread read is done before this one writes.
        if (block_ && block_->refs.load(std::memory_order_acquire) != 1) {
            Block* fresh = new Block(block_->list);
            release();
            block_ = fresh;
        }
        return block_->list;
    }
    void release() noexcept {
        if (block_ && block_->refs.fetch_sub(1, std::memory_order_acq_rel) == 1) {
            delete block_;
        }
    }

    Block* block_ = nullptr;
};

}  // namespace pelkor
