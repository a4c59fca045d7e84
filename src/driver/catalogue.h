// The catalogue of a batch (--catalogue FILE): the facts of every source it
// converted, with its target's name, in one table of an SQLite database
// (art), indexed by author, group and date. A batch writes its rows in one
// transaction, so that a run that is killed leaves the catalogue as the
// batches before it left it.
#pragma once

#include "driver/source_facts.h"

#include <memory>
#include <string>

struct Catalogue;
struct CatalogueCloser {
    void operator()(Catalogue* catalogue) const;
};
// A catalogue open, its batch's transaction begun; closed without its
// commit, the transaction is rolled back.
using OpenCatalogue = std::unique_ptr<Catalogue, CatalogueCloser>;

// Opens a catalogue (made when it is not there, its table and indexes too)
// and begins the batch's transaction; null with the reason when it cannot.
OpenCatalogue open_catalogue(const char* name, std::string& reason);
// Adds the row of a source converted (or replaces the row of its target);
// false with the reason when it cannot be added.
bool add_catalogue_row(Catalogue& catalogue, const SourceFacts& facts, const std::string& thumbnail,
                       std::string& reason);
// Commits the batch's rows; false with the reason when they cannot be.
bool commit_catalogue(Catalogue& catalogue, std::string& reason);
