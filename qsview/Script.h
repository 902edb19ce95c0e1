#pragma once
// A script of user actions for qsview --run: one action a line, words split at blanks
// (double quotes keep blanks in a word, \" inside them is a quote), '#' starts a comment.
//
//   menu TITLE            open the menu of the menu bar with that title ("Redacting")
//   item NAME             pick the menu item of that name or title, as a click on it does
//   button NAME           click the toolbar button of that name, label or tooltip
//   click X Y             a click at (X, Y) in the page area (pixels from its top-left corner)
//   drag X1 Y1 X2 Y2      press at (X1, Y1), move, release at (X2, Y2)
//   key NAME              a key: PageDown, PageUp, Home, End, Escape, Return or one character
//   page N                show page N (from 1)
//   zoom PERCENT          show the page at that zoom
//   answer BUTTON...      the next dialog that opens is answered with those buttons, pressed
//                         in order (at most eight: OK, Cancel, or a control's id); a button
//                         that is not available, or a dialog left open, fails the step.
//                         "answer Yes" or "answer No" answers the next question (the host's
//                         yes/no alerts, saving changes before a document closes; Cancel too);
//                         an answer that is none of the question's buttons fails the step,
//                         and one no dialog or question took fails the run at its end
//   press WINDOW ID       click the button ID of the open window of that title (a modeless
//                         wizard or palette)
//   folder PATH           the next choose-folder dialog answers PATH
//   file open|save PATH   the next open (save) file dialog answers PATH
//   print FILE|cancel     the next print dialog prints to the PDF FILE (or is cancelled)
//   choosers on|off       on: a chooser or a dialog no script answer waits for is shown to
//                         the person at the screen (off, as at the start: it is cancelled,
//                         the print dialog too, and a dialog fails the step); a plug-in
//                         closing a document with changes asks too
//   save [FILE]           save the document (to FILE; otherwise as --save, or over its file)
//   wait MILLISECONDS     let the screen catch up
//   await ...             each waits for a person at the screen, and prints "Awaiting: " and
//                         what it waits for as it begins, for whoever sends the real input:
//   await click           wait (at most 30 seconds) until someone clicks or drags in the page
//                         area with the real pointer ("Awaiting: click" is printed first,
//                         with where the corner of the page shown is on the screen)
//   await open            wait (at most two minutes) until the document being opened (File >
//                         Open reads it beside the window, the steps going on) is shown, or
//                         its reading failed or was stopped
//   await question        wait (at most 30 seconds) until someone answers a question about
//                         saving changes before a document closes (shown with `choosers on`
//                         when no answer waits for it; "Question: ..." is printed first)
//   await tooltip TEXT    wait (at most 30 seconds) until the pointer rests on a mark whose
//                         tooltip holds TEXT (and print the tooltip)
//   await document NAME   wait (at most two minutes) until the window shows the document of that
//                         name (as its title gives it), or none for "none": a plug-in's window
//                         (the workflow's wizard) opened or closed it
//   locate page           print where the page shown has its top-left corner ("Page area: X Y
//                         (in screenshots: x y)", as at the start)
//   locate WINDOW ID      print where the middle of the control ID of the open window of that
//                         title is on the screen ("Control ID: X Y"), for real input
//   shot                  one more screenshot
//   marks                 print the side panel's rows of marks ("Marks panel: ..." lines)
//   pagebox               print the status line's page box as it shows ("Page box: TEXT" and
//                         a tab, then where the keys go: "focus" the box, "page" or "other")
#include <string>
#include <vector>

namespace qs::view {

struct ScriptStep {
  int line = 0;
  std::string verb;
  std::vector<std::string> words;  // after the verb
  std::vector<int> numbers;        // the words as numbers, where the verb takes numbers
};

// The steps of the script text; raises std::runtime_error naming the line of the first
// step that is not understood (an unknown verb, a missing or malformed number).
std::vector<ScriptStep> ParseScript(const std::string& text);

}  // namespace qs::view
