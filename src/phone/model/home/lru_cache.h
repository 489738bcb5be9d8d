// lru_cache.h - A text-keyed cache holding at most a fixed number of values, least recent out.
#pragma once

#include <cstddef>
#include <list>
#include <string>
#include <unordered_map>
#include <utility>

namespace pelkor {

template <class Value>
class LruCache {
  public:
    explicit LruCache(std::size_t capacity) : capacity_(capacity == 0 ? 1 : capacity) {}

    std::size_t size() const { return map_.size(); }
    std::size_t capacity() const { return capacity_; }
    bool contains(const std::string& key) const { return map_.contains(key); }

    // The value under the key, made the most recent; null when absent.
    const Value* find(const std::string& key) {
        auto it = map_.find(key);
        if (it == map_.end()) {
            return nullptr;
        }
        order_.splice(order_.begin(), order_, it->second);
        return &it->second->second;
    }

    // Stores the value as the most recent, evicting the least recent beyond the capacity.
    const Value& put(const std::string& key, Value value) {
        if (auto it = map_.find(key); it != map_.end()) {
            it->second->second = std::move(value);
            order_.splice(order_.begin(), order_, it->second);
            return it->second->second;
        }
        order_.emplace_front(key, std::move(value));
        map_.emplace(key, order_.begin());
        if (map_.size() > capacity_) {
            map_.erase(order_.back().first);
            order_.pop_back();
        }
        return order_.front().second;
    }

    void clear() {
        map_.clear();
        order_.clear();
    }

  private:
    using Entry = std::pair<std::string, Value>;
    std::size_t capacity_;
    std::list<Entry> order_;  // most recent first
    std::unordered_map<std::string, typename std::list<Entry>::iterator> map_;
};

}  // namespace pelkor
