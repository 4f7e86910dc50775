// swf-sample FILE: writes a small SWF movie made with the tag layer.
#include <cstdio>
#include <exception>
#include <string>

#include "swf/sample/file_byte_stream.h"
#include "swf/sample/sample_movie.h"
#include "swf/tags/swf_exception.h"

// Writes the sample movie to the one file named on the command line and returns 0 on success, 1 on
// an error and 2 on wrong usage. The inner handler removes the unfinished file and rethrows; the
// outer ones print the message.
int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s FILE.swf\n", argv[0]);
        return 2;
    }
    const std::string path = argv[1];
    try {
        FileByteStream stream(path);
        try {
            WriteSampleMovie(stream);
            stream.Close();
        } catch (...) {
            // Leave no half-written movie behind.
            try {
                // Closed before the removal, because some platforms refuse to delete an open file.
                // A second error here is dropped so that the first one is reported.
                stream.Close();
            } catch (...) {
            }
            std::remove(path.c_str());
            throw;
        }
    } catch (const SwfException& e) {
        std::fprintf(stderr, "swf-sample: SWF error %d: %s\n", e.code, e.message ? e.message : "(no message)");
        return 1;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "swf-sample: %s\n", e.what());
        return 1;
    }
    return 0;
}
