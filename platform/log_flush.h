// Writing the line log out now. LOG.TXT's lines are otherwise written behind
// the frames, a few times a second, at exit and when the program dies of a
// fatal signal (log.cpp).
#pragma once

// Puts every line written so far into LOG.TXT.
void LogTxtFlush();
