#pragma once

#include "FuzzSupport.h"
#include "store/StoreFiles.h"

// The store's files under fuzzing live in the private HOME that tests/with-secret-service.sh
// makes; without it the targets refuse to run, so that the user's own files are never touched.
void requirePrivateHome();

// Replaces the file with exactly these bytes (the folder is made when missing).
void writeBytes (const juce::File& file, const std::uint8_t* data, size_t size);
