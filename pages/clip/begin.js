// The guide's presentation: fourteen short films of the program at work on a pictured
// desktop, drawn as SVG, and the player that shows them. Joined from the parts listed in
// cmake/embed.cmake; nothing but TessivoClip leaves this scope.
(() => {
'use strict';
