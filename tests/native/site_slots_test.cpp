// The approved-site slots: key paths, the free-slot rule and the search for the first free slot.
#include "approved/site_slots.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

namespace vantrel {
namespace {

// SlotKey appends the slot number in plain decimal with no padding. Only an empty text counts as
// free; a single blank does not.
TEST(SiteSlots, KeysAndTheFreeRule) {
  EXPECT_EQ(SlotKey(0), L"Software\\Vantrel\\Vantrel0");
  EXPECT_EQ(SlotKey(9), L"Software\\Vantrel\\Vantrel9");
  EXPECT_EQ(SlotKey(10), L"Software\\Vantrel\\Vantrel10");
  EXPECT_EQ(SlotKey(60), L"Software\\Vantrel\\Vantrel60");
  EXPECT_EQ(std::wstring(kSlotValueName), L"Vantrel");
  EXPECT_TRUE(SlotIsFree(L""));
  EXPECT_FALSE(SlotIsFree(L" "));
  EXPECT_FALSE(SlotIsFree(L"http://a/"));
}

// Slots in memory; every read and write is logged as "r5", "w5", and the pause as "events".
struct MemoryStore : SlotStore {
  // at() throws for a slot outside 0 to kSlotCount - 1.
  std::array<std::wstring, kSlotCount> slots;
  std::vector<std::string> log;
  bool writeWorks = true;
  std::wstring Read(int n) override {
    log.push_back("r" + std::to_string(n));
    return slots.at(static_cast<std::size_t>(n));
  }
  bool Write(int n, const std::wstring& text) override {
    log.push_back("w" + std::to_string(n));
    if (!writeWorks) return false;
    slots.at(static_cast<std::size_t>(n)) = text;
    return true;
  }
  int Reads() const {
    int reads = 0;
    for (const std::string& entry : log) reads += entry[0] == 'r' ? 1 : 0;
    return reads;
  }
};

// The search reads slots from 0 up and stops at the first free one, so a free slot n costs n + 1
// reads. The last slot is 60, so a full store costs 61 reads and reports slot -1. An empty address
// reads nothing.
TEST(SiteSlots, AddFillsTheLowestFreeSlot) {
  struct Case {
    const char* what;
    std::vector<int> taken;
    const wchar_t* address;
    bool writeWorks;
    AddOutcome outcome;
    int slot;
    int reads;
  };
  std::vector<int> all;
  for (int n = 0; n < kSlotCount; ++n) all.push_back(n);
  std::vector<int> allButLast(all.begin(), all.end() - 1);
  const Case cases[] = {
      {"nothing stored yet", {}, L"http://a/", true, AddOutcome::Stored, 0, 1},
      {"slots 0 to 4 taken", {0, 1, 2, 3, 4}, L"http://a/", true, AddOutcome::Stored, 5, 6},
      {"a gap is filled first", {0, 1, 3, 4}, L"http://a/", true, AddOutcome::Stored, 2, 3},
      {"only slot 60 free", allButLast, L"http://a/", true, AddOutcome::Stored, 60, 61},
      {"every slot taken", all, L"http://a/", true, AddOutcome::Full, -1, 61},
      {"empty address reads nothing", {}, L"", true, AddOutcome::EmptyText, -1, 0},
      {"blanks are an address", {0}, L"   ", true, AddOutcome::Stored, 1, 2},
      {"a failed write", {0, 1}, L"http://a/", false, AddOutcome::WriteFailed, 2, 3},
  };
  for (const Case& c : cases) {
    MemoryStore store;
    store.writeWorks = c.writeWorks;
    for (int n : c.taken) store.slots.at(static_cast<std::size_t>(n)) = L"http://taken/";
    const AddResult result = AddToFirstFreeSlot(c.address, store, nullptr);
    EXPECT_EQ(result.outcome, c.outcome) << c.what;
    EXPECT_EQ(result.slot, c.slot) << c.what;
    EXPECT_EQ(store.Reads(), c.reads) << c.what;
    if (c.outcome == AddOutcome::Stored) {
      EXPECT_EQ(store.slots.at(static_cast<std::size_t>(c.slot)), c.address) << c.what;
    }
  }
}

// Only an empty slot is free, so a slot of blanks is taken. The address is stored without trimming
// or case change, and a repeated address is not detected.
TEST(SiteSlots, ASlotOfBlanksIsTakenAndTheAddressIsStoredAsTyped) {
  MemoryStore store;
  store.slots[0] = L"  ";
  const AddResult result = AddToFirstFreeSlot(L" Http://Example.com/ ", store, nullptr);
  EXPECT_EQ(result.slot, 1);
  EXPECT_EQ(store.slots[1], L" Http://Example.com/ ");
  // The same address again lands in the next free slot.
  EXPECT_EQ(AddToFirstFreeSlot(L" Http://Example.com/ ", store, nullptr).slot, 2);
}

// The callback runs after each read, including the read that finds the free slot, and before the
// write. The other tests pass nullptr.
TEST(SiteSlots, EventsRunAfterEveryReadAndBeforeTheWrite) {
  MemoryStore store;
  store.slots[0] = L"http://a/";
  store.slots[1] = L"http://b/";
  AddToFirstFreeSlot(L"http://c/", store, [&store] { store.log.push_back("events"); });
  EXPECT_EQ(store.log,
            (std::vector<std::string>{"r0", "events", "r1", "events", "r2", "events", "w2"}));
}

}  // namespace
}  // namespace vantrel
