#include "settings/file_comments.h"

#include "text/text.h"

namespace tessivo {

// One literal per line of the file, however long the line.
// clang-format off
const std::array<std::string_view, kFileCommentBlocks> FILE_COMMENTS = {
    // 0: the head of the file
    english("# The settings of Tessivo. The program rereads this file as soon as it is saved.\n"
            "# If it has a mistake, the program says where and keeps the settings it had.\n"
            "# The settings window changes them too: the menu of the icon in the tray, \"Settings\"."),
    // 1: hotkey
    english("# The hotkey that freezes the screen; ~ is the key left of 1.\n"
            "# Other examples: \"Ctrl+~\", \"PrintScreen\", \"Ctrl+PrintScreen\"."),
    // 2: language
    english("# The program's language: \"auto\" is that of Windows, or a language's code, such as \"en\",\n"
            "# \"es\", \"ru\" or \"zh\"; the settings window lists them all."),
    // 3: autostart
    english("# Start the program with Windows."),
    // 4: autoupdate
    english("# Install new versions by itself. The program looks for them as it starts and once a day\n"
            "# and installs one once none of its windows is open; if false, it only shows a new version in the\n"
            "# settings window and the tray menu."),
    // 5: privacy_filter
    english("# OpenAI Privacy Filter, a model with which masking finds names, addresses, dates and links\n"
            "# too, not only keys, passwords, cards, e-mail and phones. It runs on the computer. The program\n"
            "# downloads it by itself, about 950 MB, and masks without it meanwhile; false removes it."),
    // 6: listening_sound
    english("# A short sound as the microphone begins to listen to a question asked aloud: the sign to speak."),
    // 7: colors
    english("# The colours for drawing, as \"#RRGGBB\"; the first one is chosen at once."),
    // 8: width
    english("# The width of the line in pixels at the screen's scale of 100%. While drawing, the mouse wheel changes it."),
    // 9: save.ask
    english("# Ask where to save. If false, the file is saved into the folder at once.\n"
            "# Ctrl+Shift+S always asks."),
    // 10: save.copy
    english("# Copy the saved file into the clipboard too."),
    // 11: save.folder
    english("# The folder for saving. Empty means \"Pictures\\Screenshots\"."),
    // 12: save.name
    english("# The file's name without its extension: {date} is the date, {time} the time."),
    // 13: [panels]
    english("# The panels next to the selection.\n"
            "#   side: the side of the selection, \"bottom\", \"top\", \"left\" or \"right\";\n"
            "#     below and above it a panel is a row, beside it a column;\n"
            "#   align: the end of the side the panel is pressed to: \"left\" or \"right\" below and\n"
            "#     above, \"top\" or \"bottom\" beside.\n"
            "# Without room on its side, a panel goes to the opposite one, and without room there either,\n"
            "# inside the selection at the same edge."),
    // 14: panels.tools
    english("# The tools: drawing, the colour, undo and closing."),
    // 15: panels.queries
    english("# The actions: the query buttons, masking, copying and saving."),
    // 16: panels.first
    english("# If both panels are pressed to the same end of one side, they stand in a row; first is\n"
            "# the one on the left or on top: \"tools\" or \"queries\"."),
    // 17: the buttons
    english("# The query buttons on their panel. Each sends the screenshot to Google:\n"
            "#   name: the button's hint;\n"
            "#   mode: where the screenshot goes:\n"
            "#     \"ai\": Google's AI answers the mini prompt in words above its results for the\n"
            "#       picture and the question;\n"
            "#     \"chat\": AI Mode itself (www.google.com/ai) in the program's window: the program puts the\n"
            "#       screenshot and the question there and sends them; the window comes out next to the\n"
            "#       selection with the conversation and the field for the next question alone; held, the\n"
            "#       button asks one's own question aloud in place of the mini prompt, while it is held;\n"
            "#     \"answer\": the same with the window hidden: the answer shows in a card next to the\n"
            "#       selection;\n"
            "#     \"images\": the image search without a question, in the program's window next to the\n"
            "#       selection: the exact matches at once, the pages with this very picture, whose titles\n"
            "#       often say who or what is in it;\n"
            "#   prompt: the mini prompt, the question to the AI, for \"ai\", \"chat\" and \"answer\";\n"
            "#   key: the button's key while the screen is frozen;\n"
            "#   icon: \"google\", \"translate\", \"images\" or \"question\".\n"
            "# The AI's buttons stand first on the panel, the image search after them.\n"
            "# One signs in to Google in the program's window from the settings window, \"Google account\";\n"
            "# while nobody is signed in, the program offers to sign in as it starts."),
};
// clang-format on

}  // namespace tessivo
