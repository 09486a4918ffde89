#pragma once

#include <string>

#include <dcmtk/dcmdata/dcfilefo.h>
#include <dcmtk/dcmdata/dcxfer.h>

// DICOM files written as every file of the program: encoded by DCMTK a megabyte at a time under a temporary
// name beside the target, synced and renamed, every step checked.
namespace dicom {

// Writes `file` (meta header made afresh for `transferSyntax`) to `path`. Empty on success, else why it
// failed, naming the path; nothing is then left at the path or at its temporary name.
std::string SaveDicomFile(DcmFileFormat& file, E_TransferSyntax transferSyntax, const std::string& path);

// The temporary name a file is written under before it takes `path`.
std::string PartialDicomPath(const std::string& path);

}  // namespace dicom
