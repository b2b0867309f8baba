/*
 * Tracks keys that were written together, so that a group read back incomplete can be dropped as
 * one. written records a group and keyChanged forgets it; entries turns each group into two extra
 * keys that name its members and carry a checksum of their values. On reading, adoptFrom takes
 * those keys out and keeps the groups whose checksum still matches, while keepWholeOrNothing
 * removes what remains of groups that lost a member.
 */
#include "engine/services/SavedGroups.h"

#include <algorithm>
#include <cstdint>
#include <set>
#include <string_view>

namespace eng {

namespace {

// The store's own keys: a mark that sorts before every key the game uses (or after them), this name,
// then the members, each after a separator.
constexpr char kFirstMark = '\x01';
constexpr char kLastMark = '\x7f';
constexpr std::string_view kName = "chalkstorm-group";
constexpr char kSeparator = '\x01';

std::uint32_t fnv1a(const std::string& text) {
    std::uint32_t h = 2166136261u;
    for (char c : text) h = (h ^ static_cast<unsigned char>(c)) * 16777619u;
    return h;
}

}  // namespace

bool SavedGroups::isEntry(const std::string& key) {
    // The length test comes first because it makes the index of the separator after the name
    // valid.
    return key.size() > kName.size() + 1 && (key[0] == kFirstMark || key[0] == kLastMark) &&
           std::string_view(key).substr(1, kName.size()) == kName && key[kName.size() + 1] == kSeparator;
}

std::vector<std::string> SavedGroups::membersOf(const std::string& entryKey) {
    std::vector<std::string> members;
    std::size_t at = kName.size() + 1;
    while (at < entryKey.size() && entryKey[at] == kSeparator) {
        // With members "a" and "b" after the 17 characters of mark and name, the separators sit at
        // 17 and 19: the first pass takes "a", the second finds no further separator and takes the
        // rest.
        const std::size_t next = entryKey.find(kSeparator, at + 1);
        members.push_back(
            entryKey.substr(at + 1, next == std::string::npos ? std::string::npos : next - at - 1));
        at = next == std::string::npos ? entryKey.size() : next;
    }
    return members;
}

int SavedGroups::checksumOf(const std::vector<std::string>& members, const Values& values) {
    std::string text;
    for (const std::string& key : members) {
        const auto found = values.find(key);
        if (found == values.end()) return 0;
        text += key + '=' + std::to_string(found->second) + '\n';
    }
    // Dropping the top bit keeps the sum non-negative as an int. The text hashed is like
    // "a=1\nb=2\n", so member order matters.
    return static_cast<int>(fnv1a(text) & 0x7fffffffu);
}

void SavedGroups::written(const std::vector<std::string>& keys, const Values& values) {
    // The set removes duplicates and sorts, so the same keys give the same entry whatever order
    // they came in.
    std::set<std::string> distinct(keys.begin(), keys.end());
    if (distinct.size() < 2) return;
    // A key holding the separator could not be told apart from two; such a group is not recorded.
    for (const std::string& key : distinct)
        if (key.empty() || key.find(kSeparator) != std::string::npos || !values.contains(key)) return;
    groups_.emplace_back(distinct.begin(), distinct.end());
}

void SavedGroups::keyChanged(const std::string& key) {
    std::erase_if(groups_, [&](const auto& members) {
        return std::find(members.begin(), members.end(), key) != members.end();
    });
}

SavedGroups::Values SavedGroups::entries(const Values& values) const {
    Values out;
    for (const auto& members : groups_) {
        std::string key(kName);
        for (const std::string& m : members) key += kSeparator + m;
        const int sum = checksumOf(members, values);
        // Both copies carry the same members and sum, so either one is enough to recover the
        // group.
        out[kFirstMark + key] = sum;
        out[kLastMark + key] = sum;
    }
    return out;
}

void SavedGroups::adoptFrom(Values& read) {
    groups_.clear();
    std::set<std::vector<std::string>> seen;
    for (auto it = read.begin(); it != read.end();) {
        if (!isEntry(it->first)) {
            ++it;
            continue;
        }
        auto members = membersOf(it->first);
        const int sum = it->second;
        it = read.erase(it);
        // The sum is tested before the insert, so a copy with a wrong sum does not keep its good
        // twin out; the second good copy is refused as already seen.
        if (members.size() >= 2 && checksumOf(members, read) == sum && seen.insert(members).second)
            groups_.push_back(std::move(members));
    }
}

void SavedGroups::keepWholeOrNothing(Values& kept) {
    std::vector<std::vector<std::string>> groups;
    for (auto it = kept.begin(); it != kept.end();) {
        if (!isEntry(it->first)) {
            ++it;
            continue;
        }
        groups.push_back(membersOf(it->first));
        it = kept.erase(it);
    }
    // Runs after all entries are out of the map. If a group names "a" and "b" and "b" is gone, "a"
    // is erased too.
    for (const auto& members : groups) {
        const bool whole = std::all_of(members.begin(), members.end(),
                                       [&](const std::string& m) { return kept.contains(m); });
        if (!whole)
            for (const std::string& m : members) kept.erase(m);
    }
}

}  // namespace eng
