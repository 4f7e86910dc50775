// Module STOR: files and folders. Specs name files on the real file system; an open spec writes
// through a buffer of the host's (flushed when it is full, before a seek, read or size query, and
// at close), so a plug-in may write a byte at a time. The file type and creator given to
// STOR_Create are recorded with the file (STOR_InqTypeCreator; also the extended attributes
// user.tessary.type and user.tessary.creator where the file system keeps them).
#pragma once

#include "platform/tessary/entry.h"

typedef struct STOR_FileSpecOpaque* STOR_FileSpecH;

#define STOR_MAX_NAME_SIZE 256

// Records STOR_New understands; each starts with its 16-bit kind.
enum { STOR_REC_LOCATION = 0, STOR_REC_PLUGIN_FILE = 1 };
typedef struct STOR_FileRefRecord {
  int16_t kind;                   // STOR_REC_PLUGIN_FILE
  STOR_PluginFileRef file;        // as the host gave it to the plug-in's entry
} STOR_FileRefRecord;
typedef struct STOR_Location {
  int16_t kind;                   // STOR_REC_LOCATION
  int16_t reserved;
  uint32_t folder_id;             // a folder the host knows (from STOR_InqLocSpec)
  unsigned char name[STOR_MAX_NAME_SIZE];  // the file name, length-prefixed (c2pstr)
} STOR_Location;

enum { STOR_PERM_READ = 1, STOR_PERM_WRITE = 2, STOR_PERM_READ_WRITE = 3 };
enum { STOR_POS_FROM_START = 1, STOR_POS_FROM_CURRENT = 2, STOR_POS_FROM_END = 3 };

// A new spec from a record. A location's name is checked like STOR_CleanFilename: QX_ERR_BAD_NAME
// for a name that would leave the folder. The spec does not touch the file system.
QX_API QXErr STOR_New(const void* record, int32_t flags, STOR_FileSpecH* spec);
// Gives back a spec; an open file is closed first (its buffer flushed). Null is accepted.
QX_API QXErr STOR_Dispose(STOR_FileSpecH spec);

// Creates the file, or empties it when it exists, and records its type and creator. With the flag
// STOR_CREATE_EXCLUSIVE an existing file (or link) is left alone and the call gives QX_ERR_FILE, so
// that a file the caller creates for itself is never someone else's; while its spec lives, such a
// file is the caller's scratch file, and a process ended at once by a signal removes it.
// With STOR_CREATE_REPLACING a file that exists is left as it is: the spec's new file is made
// beside it under a temporary name of its own (created exclusively) and takes its place only at
// STOR_CommitFile; a spec disposed of before that removes its new file and nothing else. The spec
// keeps its name for STOR_InqName and its neighbours. A symbolic link is followed (its file is
// replaced, the link stays); a name that is no regular file, such as a device, is written in place.
// A folder or a pipe at the name gives QX_ERR_FILE at once (a pipe cannot take bytes written at a
// position, and opening one would wait for a reader).
enum { STOR_CREATE_EXCLUSIVE = 1, STOR_CREATE_REPLACING = 2 };
QX_API QXErr STOR_Create(int32_t flags, uint32_t file_type, uint32_t creator, STOR_FileSpecH spec);
// Puts the closed file of a spec created with STOR_CREATE_REPLACING in place of the file at its
// name, in one step: a reader of the name sees the old file or the new one, whole. A file one of
// whose writes failed is never put in place: it is removed (a device written in place stays) and
// the call gives QX_ERR_FILE. A spec with nothing to put in place (created without the flag, or
// already committed) gives QX_ERR_NONE; an open one QX_ERR_PARAMETER.
QX_API QXErr STOR_CommitFile(STOR_FileSpecH spec);
QX_API QXErr STOR_InqTypeCreator(STOR_FileSpecH spec, uint32_t* file_type, uint32_t* creator);
// Opens an existing file at position 0. QX_ERR_PARAMETER when the spec is already open.
QX_API QXErr STOR_Open(int32_t permission, STOR_FileSpecH spec);
QX_API QXErr STOR_OpenPlus(int32_t permission, int32_t flags, STOR_FileSpecH spec);
// Flushes and closes. A write that failed while buffered is reported here.
QX_API QXErr STOR_Close(STOR_FileSpecH spec);
// Removes the file; for a spec whose replacement is pending, only its new file.
QX_API QXErr STOR_Delete(STOR_FileSpecH spec);

QX_API QXErr STOR_NWrite(STOR_FileSpecH spec, size_t count, const void* bytes);
QX_API QXErr STOR_Write(STOR_FileSpecH spec, int32_t* count, const void* bytes);  // *count: bytes to write, then written
QX_API QXErr STOR_NRead(STOR_FileSpecH spec, size_t count, void* bytes);          // QX_ERR_FILE when fewer remain
QX_API QXErr STOR_InqPos(STOR_FileSpecH spec, uint32_t* position);
QX_API QXErr STOR_SetPos(STOR_FileSpecH spec, int32_t mode, int64_t offset);       // STOR_POS_*
QX_API QXErr STOR_InqSize(STOR_FileSpecH spec, uint32_t* size);                    // QX_ERR_RANGE above 4 GiB

QX_API QXErr STOR_InqName(STOR_FileSpecH spec, int32_t flags, char name[STOR_MAX_NAME_SIZE]);  // without folder
QX_API QXErr STOR_InqLocSpec(STOR_FileSpecH spec, int32_t flags, STOR_Location* location);     // folder, name
QX_API QXErr STOR_ParentDir(STOR_FileSpecH spec, int32_t flags, STOR_FileSpecH* folder);
QX_API QXErr STOR_DirInqFileSpecByName(STOR_FileSpecH folder, const char* name, int32_t flags, STOR_FileSpecH* spec);

// Makes a file name acceptable in place: control characters become '_'. Refuses (QX_ERR_BAD_NAME,
// name left as it was) an empty name, ".", "..", and any name holding '/' or '\', since such a
// name would reach outside the folder it is meant for.
QX_API QXErr STOR_CleanFilename(char* name);

// The save dialog: proposes default_name in the current folder under the prompt. *spec is the
// chosen file, or null when the user cancelled (which is no error). The name chosen goes through
// STOR_CleanFilename; a refused name is shown to the user and gives QX_ERR_BAD_NAME. flags: 0 (the
// host reads none; no file type filter is offered).
QX_API QXErr STOR_CreateLocSaveInteractive(int32_t flags, const char* default_name, const char* prompt,
                                           STOR_FileSpecH* spec);

// Resource files. Opening a loaded plug-in's file makes its embedded resources the current
// resource file (LEGC CurResFile); *was_open tells whether it already was open.
QX_API QXErr STOR_OpenResFile(int32_t permission, uint8_t* was_open, STOR_FileSpecH spec);
QX_API QXErr STOR_CloseResFile(STOR_FileSpecH spec);
