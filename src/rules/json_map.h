// The object type of our JSON values: keys in insertion order, as the writer puts them
// out, and past a handful of keys an index of positions hashed with a per-process secret,
// so looking a key up costs the same in an object of ten keys as of a hostile 100,000 and
// crafted keys cannot pile up in one bucket.
#pragma once

#include <cstddef>
#include <functional>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <new>
#include <stdexcept>
#include <string_view>
#include <utility>
#include <vector>

namespace kel {

// Keyed hash of a key text (SipHash-1-3, key drawn once per process).
std::size_t JsonKeyHash(std::string_view AKey);

template <class Key, class T, class IgnoredLess = std::less<Key>,
          class Allocator = std::allocator<std::pair<const Key, T>>>
class TJsonObjectMap {
 public:
  using key_type = Key;
  using mapped_type = T;
  using value_type = std::pair<const Key, T>;
  using allocator_type = Allocator;
  using Container = std::vector<value_type, Allocator>;
  using iterator = typename Container::iterator;
  using const_iterator = typename Container::const_iterator;
  using size_type = typename Container::size_type;
  using difference_type = typename Container::difference_type;
  using reference = value_type&;
  using const_reference = const value_type&;
  // Transparent, so values look keys up by string_view or literal without a copy.
  using key_compare = std::equal_to<>;

  TJsonObjectMap() = default;
  explicit TJsonObjectMap(const Allocator& AAlloc) : FItems(AAlloc) {}
  template <class It>
  TJsonObjectMap(It AFirst, It ALast, const Allocator& AAlloc = Allocator()) : FItems(AAlloc) {
    insert(AFirst, ALast);
  }
  TJsonObjectMap(std::initializer_list<value_type> AInit, const Allocator& AAlloc = Allocator())
      : FItems(AAlloc) {
    insert(AInit.begin(), AInit.end());
  }

  iterator begin() noexcept { return FItems.begin(); }
  iterator end() noexcept { return FItems.end(); }
  const_iterator begin() const noexcept { return FItems.begin(); }
  const_iterator end() const noexcept { return FItems.end(); }
  const_iterator cbegin() const noexcept { return FItems.cbegin(); }
  const_iterator cend() const noexcept { return FItems.cend(); }
  size_type size() const noexcept { return FItems.size(); }
  bool empty() const noexcept { return FItems.empty(); }
  size_type max_size() const noexcept { return FItems.max_size(); }

  void clear() noexcept {
    FItems.clear();
    FSlots.clear();
  }

  // Like a map's emplace: an existing key keeps its value and place.
  template <class K>
  std::pair<iterator, bool> emplace(K&& AKey, T&& AValue) {
    const size_type at = IndexOf(std::string_view(AKey));
    if (at != FItems.size()) return {FItems.begin() + static_cast<difference_type>(at), false};
    FItems.emplace_back(std::forward<K>(AKey), std::move(AValue));
    Indexed(FItems.size() - 1);
    return {std::prev(FItems.end()), true};
  }

  template <class K>
  T& operator[](K&& AKey) {
    return emplace(std::forward<K>(AKey), T{}).first->second;
  }
  template <class K>
  const T& operator[](K&& AKey) const {
    return at(std::forward<K>(AKey));
  }

  template <class K>
  T& at(const K& AKey) {
    const auto it = find(AKey);
    if (it == end()) throw std::out_of_range("key not found");
    return it->second;
  }
  template <class K>
  const T& at(const K& AKey) const {
    const auto it = find(AKey);
    if (it == end()) throw std::out_of_range("key not found");
    return it->second;
  }

  template <class K>
  iterator find(const K& AKey) {
    return FItems.begin() + static_cast<difference_type>(IndexOf(std::string_view(AKey)));
  }
  template <class K>
  const_iterator find(const K& AKey) const {
    return FItems.begin() + static_cast<difference_type>(IndexOf(std::string_view(AKey)));
  }
  template <class K>
  size_type count(const K& AKey) const {
    return IndexOf(std::string_view(AKey)) != FItems.size() ? 1 : 0;
  }

  template <class K>
  size_type erase(const K& AKey) {
    const auto it = find(AKey);
    if (it == end()) return 0;
    erase(it);
    return 1;
  }
  iterator erase(iterator APos) { return erase(APos, std::next(APos)); }
  iterator erase(iterator AFirst, iterator ALast) {
    if (AFirst == ALast) return AFirst;
    const auto gone = std::distance(AFirst, ALast);
    const auto offset = std::distance(FItems.begin(), AFirst);
    // Keys are const, so later items are rebuilt in place rather than assigned.
    for (auto it = AFirst; std::next(it, gone) != FItems.end(); ++it) {
      it->~value_type();
      new (&*it) value_type{std::move(*std::next(it, gone))};
    }
    FItems.resize(FItems.size() - static_cast<size_type>(gone));
    Reindex();
    return FItems.begin() + offset;
  }

  std::pair<iterator, bool> insert(value_type&& AValue) {
    return emplace(AValue.first, std::move(AValue.second));
  }
  std::pair<iterator, bool> insert(const value_type& AValue) {
    return emplace(AValue.first, T(AValue.second));
  }
  template <class It,
            class = typename std::enable_if_t<std::is_convertible_v<
                typename std::iterator_traits<It>::iterator_category, std::input_iterator_tag>>>
  void insert(It AFirst, It ALast) {
    for (; AFirst != ALast; ++AFirst) insert(value_type(*AFirst));
  }

  friend bool operator==(const TJsonObjectMap& A, const TJsonObjectMap& B) {
    return A.FItems == B.FItems;
  }
  friend auto operator<=>(const TJsonObjectMap& A, const TJsonObjectMap& B) {
    return A.FItems <=> B.FItems;
  }

 private:
  // Below this many keys a scan beats hashing, and small objects carry no index.
  static constexpr size_type kIndexFrom = 16;

  Container FItems;
  // Open addressing, a power of two in size: 0 is free, else a position plus one.
  std::vector<size_type> FSlots;

  size_type IndexOf(std::string_view AKey) const {
    if (FSlots.empty()) {
      for (size_type i = 0; i < FItems.size(); ++i)
        if (std::string_view(FItems[i].first) == AKey) return i;
      return FItems.size();
    }
    const size_type mask = FSlots.size() - 1;
    for (size_type s = JsonKeyHash(AKey) & mask;; s = (s + 1) & mask) {
      const size_type v = FSlots[s];
      if (v == 0 || std::string_view(FItems[v - 1].first) == AKey)
        return v == 0 ? FItems.size() : v - 1;
    }
  }

  void Place(size_type APos) {
    const size_type mask = FSlots.size() - 1;
    size_type s = JsonKeyHash(FItems[APos].first) & mask;
    while (FSlots[s] != 0) s = (s + 1) & mask;
    FSlots[s] = APos + 1;
  }

  // Called after the item at APos was appended: keeps the table at most half full.
  void Indexed(size_type APos) {
    if (FItems.size() < kIndexFrom) return;
    if (FSlots.size() < 2 * FItems.size())
      Reindex();
    else
      Place(APos);
  }

  void Reindex() {
    FSlots.clear();
    if (FItems.size() < kIndexFrom) return;
    size_type n = 64;
    while (n < 4 * FItems.size()) n *= 2;
    FSlots.assign(n, 0);
    for (size_type i = 0; i < FItems.size(); ++i) Place(i);
  }
};

}  // namespace kel
