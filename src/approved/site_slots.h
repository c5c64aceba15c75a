// The 61 registry slots of approved site addresses: their keys, when a slot is free, and the
// search for the first free slot when an address is added.
#pragma once
#include <functional>
#include <string>

namespace vantrel {

constexpr int kSlotCount = 61;

// L"Software\\Vantrel\\Vantrel" followed by n in decimal, without leading zeros.
std::wstring SlotKey(int n);
inline constexpr wchar_t kSlotValueName[] = L"Vantrel";

// Only the empty text is free; a text of blanks is an address like any other.
bool SlotIsFree(const std::wstring& slotText);

struct SlotStore {
  virtual ~SlotStore() = default;
  virtual std::wstring Read(int n) = 0;                     // missing or unreadable -> ""
  virtual bool Write(int n, const std::wstring& text) = 0;  // false: the write failed
};

enum class AddOutcome { EmptyText, Full, Stored, WriteFailed };
struct AddResult {
  AddOutcome outcome;
  int slot;  // the slot written, for Stored and WriteFailed; -1 otherwise
};

// Stores the address, as it is, in the lowest free slot. An empty address reads nothing. Slots
// are read from 0 upwards and afterEachRead runs after every read (the window lets pending events
// run there); the search stops at the first free slot, or after all 61 reads when none is free.
AddResult AddToFirstFreeSlot(const std::wstring& address, SlotStore& store,
                             const std::function<void()>& afterEachRead);

}  // namespace vantrel
