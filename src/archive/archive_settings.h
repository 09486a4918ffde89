#pragma once

#include <cstdint>
#include <string>

namespace archive {

// Who the archive is and who this program is to it.
struct ArchiveSettings {
    std::string archive_ae_title;  // the archive's application entity title (called AE title)
    std::string host;              // its host name or address
    std::uint16_t port = 104;
    std::string own_ae_title;    // this program's title (calling AE title)
    std::uint16_t own_port = 0;  // where this program listens for the archive's commitment reports
};

}  // namespace archive
