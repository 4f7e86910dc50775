// Forgetting a broker that is gone without a shut-down.
#pragma once

// Resets every purge-list element and every lazy object (each forgets what it held without
// calling the broker), then puts procs that do nothing into the slots that destructors reach:
// Container Release, Memory Free, Error AddRef and Release, SharedBuff Release and String
// DeleteStringAtom. The next MIVStartup loads the tables again.
void MIVResetAll() noexcept;
