#pragma once
// The file system as the system's code sees it: the program folder, folder texts in their Windows
// form, wildcard listing and deletion, existence tests.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kyx::files {

// The program folder, where the programs keep their settings, registry and data; always with a
// trailing "/":
// - $KYX_HOME when set;
// - else the folder of the running executable, when the program runs from a folder of its own that
//   it may write (a build folder, or an unpacked copy);
// - else, for an installed program (its executable in <prefix>/bin with <prefix>/share/kyx/
//   beside) or one whose folder it may not write: "kyx/" under the user's data folder
//   ($XDG_DATA_HOME when it is an absolute path, else ~/.local/share).
std::string program_folder();
// The same choice for an executable in `exe_folder`.
std::string program_folder_for(std::string_view exe_folder);
// The folder of the running executable, with a trailing "/" ("./" without /proc).
std::string executable_folder();
// Where the files that ship with the programs lie for an executable in `exe_folder`: the
// installation's <prefix>/share/kyx/ when there is one, else the executable's own folder.
std::string shipped_folder_for(std::string_view exe_folder);
// The files that ship with the programs and are read from the program folder: the character
// tables of both programs and the help file.
const std::vector<std::string>& shipped_files();
// Readies the program folder of a program whose executable lies in `exe_folder`, when it is the
// user's data folder (see program_folder): creates it, and copies there each shipped file that it
// lacks or holds older than the installed one (a file the user put there later is kept). Nothing
// is done for $KYX_HOME or the executable's own folder. False, with `error` saying why (in the
// programs' language), when the folder cannot be created or a shipped file cannot be copied.
bool prepare_program_folder(std::string_view exe_folder, std::string& error);

// A path text as the system stores it ("C:\x" is not expected on Linux, but "\Dati\" under the
// program folder and "/home/u/Dati\STORICO\" are) turned into a Linux path: every "\" becomes "/",
// runs of "/" collapse to one. The spelling of the names is kept (never upper-cased).
std::string native_path(std::string_view path);

// Whether a listing or a test takes a symbolic link for what it points to (as Dir does) or
// leaves it out.
enum class Links { follow, skip };

// True when a regular file of that name exists (Dir(path, vbNormal) <> ""). With Links::skip only
// a file that lies under that name itself: a symbolic link, also to a regular file, is none.
bool file_exists(std::string_view path, Links links = Links::follow);
// True when a folder of that name exists.
bool folder_exists(std::string_view path);
// Creates a folder and its parents; true when it exists afterwards.
bool make_folder(std::string_view path);
// The file's length in bytes, -1 when missing.
int64_t file_length(std::string_view path);
// Kill: deletes one file; true when it is gone afterwards.
bool remove_file(std::string_view path);
// Renames a file over another, atomically on one file system.
bool rename_file(std::string_view from, std::string_view to);

// Renames a file or a folder, but never over anything that exists under the new name: false
// (and nothing changed) when the target exists or the rename fails.
bool move_no_replace(std::string_view from, std::string_view to);
// True when anything (file, folder, link) exists under that name.
bool exists(std::string_view path);
// FileCopy: the bytes of one file into another, written whole or not at all, a block at a time.
bool copy_file(std::string_view from, std::string_view to);
// RmDir: removes an empty folder; false when it is missing or not empty.
bool remove_folder(std::string_view path);
// Deletes a folder with everything in it (forced); true when nothing is left under that name.
bool remove_tree(std::string_view path);
// The names of the sub-folders of a folder, sorted by their bytes: the one listing every walk of
// a folder tree goes down by (the favourites' and the history's upkeep, the favourites tree, the
// sweep of temporaries). Only folders that lie in the folder itself: a symbolic link is never one,
// whether it points inside the tree or out of it, so that a walk never loops and never reaches a
// file outside the folder it began in. Hidden folders (names beginning with ".") are left out.
std::vector<std::string> list_folders(std::string_view folder);

// True when the file name matches a Windows wildcard pattern: "*" any run of characters, "?" one
// character, letters compared without regard to case as Windows does. A pattern ending in ".*"
// also matches the name without an extension ("*.*" matches every name, "KYX.*" matches "KYX").
bool matches_pattern(std::string_view name, std::string_view pattern);

// Dir with a pattern: the names (without folder) of the regular files in `folder` whose name
// matches `pattern` (see matches_pattern), sorted by the bytes of the names. Names beginning with
// "." are hidden files on Linux (our own temporary files among them) and are left out unless the
// pattern itself begins with ".". A missing folder gives an empty list. A symbolic link to a
// regular file is listed, unless `links` is Links::skip: a walk of a tree that rewrites or deletes
// what it lists takes only the files that lie in the folder itself.
std::vector<std::string> list_files(std::string_view folder, std::string_view pattern,
                                    Links links = Links::follow);

// Kill with a pattern: deletes every matching file; returns how many were deleted.
int remove_files(std::string_view folder, std::string_view pattern);

// Deletes the hidden temporaries that writers of whole files (AtomicFile, write_file_atomic,
// make_temporary_folder) left in `folder` when they were killed before they ended: only those
// whose writing process no longer exists; a temporary folder goes with what it holds. The
// temporaries of running processes (another copy of the program exporting) and every other file
// stay. With `with_subfolders`, also in every folder below that list_folders gives.
void remove_orphan_temporaries(std::string_view folder, bool with_subfolders = false);

// A new, empty hidden folder beside `target` (system text, turned into a Linux path), named as a
// temporary of it: for a file that is built by someone who needs a name to build it under and
// leaves files of its own beside it (a database, with the journal and the compaction copy SQLite
// and the compaction keep next to it). The file is built in the folder and renamed over the
// target when whole; the folder is then removed (remove_tree). A process killed meanwhile leaves
// it to the start's sweep. Temporaries that killed writers of the same target left go first. The
// folder's Linux path (no trailing "/"), or "" when it cannot be made.
std::string make_temporary_folder(std::string_view target);

// The one naming of those temporaries: "." + the target's file name + ".tmp" + the writer's
// process number + "_" + a counter of the process + "_" + a stamp.
std::string temporary_name(std::string_view target, long pid, unsigned long counter, unsigned long long stamp);
// The process number that the file name `name` carries when it is a temporary of that naming, of
// the target named `target` (of any target when empty); 0 when it is no such name.
long writer_of_temporary(std::string_view name, std::string_view target = {});

// Whole-file helpers for small files. read_file: false (and `bytes` empty) when the file cannot
// be read.
bool read_file(std::string_view path, std::string& bytes);
// Writes through a temporary file in the same folder, flushed to disk and renamed over the target:
// never a half-written file, and the old contents stay when anything fails. The new file gets mode
// 0600 with `owner_only`, else the mode of the file it replaces (a private file stays private).
// A symbolic link is followed: its target is replaced, the link stays. False when the folder or an
// existing target is not writable; `error`, when given, then gets the system's error number of the
// step that failed (see disk_full).
bool write_file_atomic(std::string_view path, std::string_view bytes, bool owner_only = false, int* error = nullptr);
// Why the bytes that another writer put into `path` by its name (a printer writing its PDF, which
// tells nothing of a write that failed) came out short: the system's error number of a write of
// `bytes` more at the file's end, tried now and taken back; 0 when it goes through (the room is
// back, or was never missing).
int append_error(std::string_view path, std::size_t bytes);
// True when a write failed for want of room (the system's error number): a full disk, a spent
// quota, or a file past the size the process may write (EFBIG), which the user meets as a full
// disk too.
bool disk_full(int error);
// Open ... For Append, Print, Close: adds the bytes at the end of the file, creating it when
// missing. False when the file cannot be opened or written.
bool append_file(std::string_view path, std::string_view bytes);

}  // namespace kyx::files
