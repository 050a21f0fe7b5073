// A zip archive as PhysicsFS is to see it when some of its entries are left
// out (or its comment holds the end record's signature): the file's own
// bytes, followed by a central directory of the other entries and the end
// records that point to it. PhysicsFS reads the last directory of a file, so
// it never meets the entries left out, and reads every kept entry from where
// the archive holds it.
#pragma once

#include <string>

struct PHYSFS_Io;

namespace Vela {

class ZipDirectory;

// A new stream over the archive at the path with the trimmed directory of
// `directory` after it, for PHYSFS_mountIo; null when the file cannot be
// opened. PhysicsFS destroys it when the archive is unmounted.
PHYSFS_Io* OpenArchiveView(const std::string& path, const ZipDirectory& directory);

} // namespace Vela
