// The banner's lines, from the state of the stored files and of the saves.
#include "app/status_banner.h"

#include <algorithm>
#include <cerrno>
#include <filesystem>

#include "app/world.h"
#include "render/html.h"
#include "storage/io.h"

namespace quillo {

namespace {

std::string fileName(const std::string& path) {
  return std::filesystem::path(path).filename().string();
}

// The first test also guards the dereferences below: past it, report.aside holds a value. The
// models' text gets the number of kept entries as well, the preferences' text just the name of the
// copy set aside.
std::string storedText(const DataFiles::StoreReport& report) {
  if (report.unreadable || !report.aside) {
    return HTML::fill(World::texts().getText("STORE_UNREADABLE"), {report.file});
  }
  if (report.name == "MODELS") {
    return HTML::fill(World::texts().getText("STORE_DAMAGED_MODELS"),
                      {std::to_string(report.kept), *report.aside});
  }
  if (report.name == "PREFERENCES") {
    return HTML::fill(World::texts().getText("STORE_DAMAGED_PREFERENCES"), {*report.aside});
  }
  return HTML::fill(World::texts().getText("STORE_DAMAGED"),
                    {fileName(report.file), *report.aside});
}

// Without a recorded failure the error is 0, which matches no case and gives the general text. A
// full disk and an exhausted quota share one message, as do a read-only file system and missing
// permissions.
std::string unsavedText(const std::optional<DataFiles::WriteFailure>& failure) {
  const int error = failure ? failure->error : 0;
  if (error == ENOSPC || error == EDQUOT) return World::texts().getText("SAVE_FAILED_FULL");
  if (error == EROFS || error == EACCES || error == EPERM) {
    return World::texts().getText("SAVE_FAILED_READ_ONLY");
  }
  return World::texts().getText("SAVE_FAILED");
}

}  // namespace

// At most one line about saving comes first, then one for each stored-file report not yet closed.
// The saving lines carry no button text and do not consult closed_, so close() cannot remove them.
std::vector<BannerNotice> StatusBanner::notices() const {
  std::vector<BannerNotice> lines;
  const std::optional<DataFiles::WriteFailure> failure = World::files().lastWriteFailure();
  const std::vector<DataFiles::StoreReport> reports = World::files().storeReports();
  // A file left untouched is not written: its own line says so, no disk failed.
  const bool onlyUntouched =
      !failure && std::any_of(reports.begin(), reports.end(),
                              [](const auto& r) { return r.unreadable || !r.aside; });
  // When untouched files are the sole reason for failing saves, neither branch adds a line:
  // onlyUntouched requires that no write failure is recorded, so the else-if fails too.
  if (World::isSaveFailing() && !onlyUntouched) {
    lines.push_back({"unsaved", "error", unsavedText(failure), std::nullopt});
  } else if (failure) {
    // Nothing waits to be saved, but nothing could be either (found at the start).
    const std::optional<std::filesystem::path> folder = World::files().documentsDirectory();
    // If no documents folder is known, the path of the failed write is named instead.
    const std::string where = folder ? folder->string() : failure->path;
    lines.push_back({"unwritable", "error",
                     HTML::fill(World::texts().getText("DATA_DIR_UNWRITABLE"), {where}),
                     std::nullopt});
  }
  for (const DataFiles::StoreReport& report : reports) {
    // The same id goes out with the line and comes back through close(), so its form must stay
    // stable while the banner lives.
    const std::string id = "stored:" + report.file;
    if (closed_.contains(id)) continue;
    const bool untouched = report.unreadable || !report.aside;
    lines.push_back(
        {id, untouched ? "error" : "warning", storedText(report), World::texts().getText("OK")});
  }
  return lines;
}

}  // namespace quillo
