#pragma once
// Packs a folder of resource files into the zip archive the resource manager reads
// ("System.rsc"): every file below the folder becomes an entry named by its path relative
// to the folder, "/" between folders. The build packs the framework's own resources with
// it, and tests pack their fixtures the same way.

#include <juce_core/juce_core.h>

// False when a file cannot be read or the archive cannot be written.
inline bool PackResourceFolder(juce::File const& folder, juce::File const& archive)
{
    juce::ZipFile::Builder builder;
    juce::Array<juce::File> files = folder.findChildFiles(juce::File::findFiles, true);
    // Stable entry order, so that the archive only changes when a file does.
    files.sort();
    for (juce::File const& file : files) {
        if (file == archive)
            continue;
        builder.addFile(file, 9, file.getRelativePathFrom(folder).replaceCharacter('\\', '/'));
    }
    juce::File const temporary = archive.getSiblingFile(archive.getFileName() + ".part");
    temporary.deleteFile();
    {
        juce::FileOutputStream out(temporary);
        if (!out.openedOk() || !builder.writeToStream(out, nullptr))
            return false;
    }
    return temporary.moveFileTo(archive);
}
