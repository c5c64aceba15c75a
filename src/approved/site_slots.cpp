// The approved-site slots: key paths, the free-slot rule and the first-free-slot search.
#include "approved/site_slots.h"

namespace vantrel {

std::wstring SlotKey(int n) {
  return L"Software\\Vantrel\\Vantrel" + std::to_wstring(n);
}

bool SlotIsFree(const std::wstring& slotText) {
  return slotText.empty();
}

AddResult AddToFirstFreeSlot(const std::wstring& address, SlotStore& store,
                             const std::function<void()>& afterEachRead) {
  if (address.empty()) return {AddOutcome::EmptyText, -1};
  for (int n = 0; n < kSlotCount; ++n) {
    const std::wstring slotText = store.Read(n);
    if (afterEachRead) afterEachRead();
    if (!SlotIsFree(slotText)) continue;
    // The caller tells a failed write apart, so no row shows an address that was never stored.
    const bool written = store.Write(n, address);
    return {written ? AddOutcome::Stored : AddOutcome::WriteFailed, n};
  }
  return {AddOutcome::Full, -1};
}

}  // namespace vantrel
