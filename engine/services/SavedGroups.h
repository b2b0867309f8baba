#pragma once
#include <map>
#include <string>
#include <vector>

namespace eng {

// The groups of writes (SettingsStore::Group) whose values are all still in the settings file, so that
// a file damaged in places never shows half of one: a purchase keeps its price and its item together,
// or loses both.
//
// Each group is saved as two extra entries of the file, one sorting before every key and one after:
// its key is a mark byte (\x01 or \x7f), "chalkstorm-group" and the member keys (each after a \x01),
// its value a checksum of the members' "key=value" texts; keys of that shape are the store's own. To any
// reader they are plain entries (an older game keeps them as they are), so the file's layout does not change.
// One damage (a cut, a flipped bit, a block of zeros) hits one or two neighbouring lines, so one of the two
// copies survives it. Reading a damaged file, a group with a member that did not check out takes all its
// other members with it; a group whose checksum does not match its members (written by an older game since)
// says nothing and is dropped.
class SavedGroups {
public:
    using Values = std::map<std::string, int, std::less<>>;

    // A group of two or more keys was written with these values.
    void written(const std::vector<std::string>& keys, const Values& values);
    // The key was written on its own or in another group: its old group is no longer whole.
    void keyChanged(const std::string& key);
    // The entries to save beside `values` for every group still whole.
    Values entries(const Values& values) const;
    // Takes the group entries out of `read` and keeps the groups that match the values read.
    void adoptFrom(Values& read);
    // Takes the group entries out of the lines kept from a damaged file and removes every member of a
    // group that lost one of its members.
    static void keepWholeOrNothing(Values& kept);

private:
    static bool isEntry(const std::string& key);
    static std::vector<std::string> membersOf(const std::string& entryKey);
    static int checksumOf(const std::vector<std::string>& members, const Values& values);

    std::vector<std::vector<std::string>> groups_;
};

}  // namespace eng
