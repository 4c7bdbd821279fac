// Crash states of one operation on the stores' files: the operation's file
// calls are recorded through the stores' file layer (platform/h_file), and
// the states a power cut could leave on the medium are built from the
// recording, for a test to start on each and check what it finds.
//
// The persistence model is a weak but real one: a cut may come after any
// call (any prefix of the recording); of what the prefix did, a file's data
// is on the medium once a later flush of that file (or a sync of the whole
// file system) returned, and a folder's entries (creations, renames,
// removals, folders made) once a later flush of that folder (or a whole
// sync) returned. Anything else may be lost or kept: a file's writes that
// are not flushed are kept in order up to any write, the last one kept in
// part at 4096-byte blocks; each folder change that is not flushed is kept
// or lost on its own.
//
// Paths in a recording are the unit's own: the scratch root named by
// SONARHEAD_ROOT is taken off the paths the layer is handed.
#pragma once

#include <map>
#include <set>
#include <string>
#include <vector>

#include "kernel/l_types.h"
#include "platform/h_file.h"

// One recorded call that changes the medium, with what it needs to be
// replayed.
struct SUPPORT_CRASH_CALL {
  enum KIND { CREATE, TRUNCATE, WRITE, FSYNC, RENAME, UNLINK, MKDIR, RMDIR, SYNCDIR, SYNCALL } eKind;
  std::string sPath;   // the file or folder
  std::string sPath2;  // the new name of a rename
  long nOffset = 0;    // a write's offset, a truncation's length
  std::vector<U8> ab;  // a write's bytes
};

// What the medium holds: files by path, and the folders.
struct SUPPORT_CRASH_IMAGE {
  std::map<std::string, std::vector<U8>> files;
  std::set<std::string> dirs;
};

// How one call of a prefix is taken: whole, lost, or (a write) its first
// nKeep bytes.
struct SUPPORT_CRASH_FATE {
  bool bKeep = true;
  long nKeep = -1;  // bytes of a write kept; -1 all
};

// --- recording -----------------------------------------------------------------------------------

// Puts the recording layer in force, with an empty recording. The calls
// themselves are the system's, except the flushes and syncs, which are
// recorded and not done (no power is cut here, and flushing would only make
// the run wait on the disk).
void SUPPORT_CRASH_vStartRecording();
// Puts pAfter in force (null: the system's own calls) and gives the calls
// recorded since the start.
std::vector<SUPPORT_CRASH_CALL> SUPPORT_CRASH_StopRecording(const H_FILE_OPS* pAfter);

// The system's calls without the flushes and syncs: for laying stores out
// and starting on the states in the test's own scratch folder.
const H_FILE_OPS* SUPPORT_CRASH_pUnflushedOps();

// --- building the states ---------------------------------------------------------------------------

// The folder of a path (the part before its last '/').
std::string SUPPORT_CRASH_sParentOf(const std::string& sPath);
// Whether a call changes a folder's entries.
bool SUPPORT_CRASH_bIsDirOp(SUPPORT_CRASH_CALL::KIND eKind);

// Replays one call on the image as the fate says.
void SUPPORT_CRASH_vApply(SUPPORT_CRASH_IMAGE& image, const SUPPORT_CRASH_CALL& call,
                          const SUPPORT_CRASH_FATE& fate);

// Which calls of the prefix are on the medium for certain: a write once its
// file was flushed later in the prefix, a folder change once its folder
// was, anything before a sync of the whole file system.
std::vector<bool> SUPPORT_CRASH_Persisted(const std::vector<SUPPORT_CRASH_CALL>& calls, size_t nPrefix);

// Every choice of fates tried for one prefix: each choice of the folder
// changes that are not flushed (every subset while there are at most six,
// else all, none and each alone), crossed with each way the files'
// unflushed writes are kept (all; each file's cut at every write and block
// boundary, the others whole; none).
std::vector<std::vector<SUPPORT_CRASH_FATE>> SUPPORT_CRASH_FatesOf(
    const std::vector<SUPPORT_CRASH_CALL>& calls, size_t nPrefix);

// The image a prefix leaves under the fates, from the image before.
SUPPORT_CRASH_IMAGE SUPPORT_CRASH_Replay(const SUPPORT_CRASH_IMAGE& before,
                                         const std::vector<SUPPORT_CRASH_CALL>& calls, size_t nPrefix,
                                         const std::vector<SUPPORT_CRASH_FATE>& fates);
