#pragma once

// Writes "hunk.cfg": every kind of level chunk with its id and the version this build reads,
// one "Name[ id, version ]" line each, so that the data tools can check what they write.
void WriteHunkConfig();
