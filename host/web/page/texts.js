// The pages' words in English and in simplified Chinese: the language the player chose on the
// page (kept in localStorage), else the first of the browser's that is Chinese or English.
'use strict';
const velmorinTexts = (function () {
  const plural = (n, one, many) => `${n} ${+n === 1 ? one : many}`;
  const TABLES = {
    en: {
      name: 'English',
      lang: 'en',
      title: 'Velmorin',
      gametitle: build => `Velmorin (velmorin-${build})`,
      intro: 'A Chinese typing test: you type each line of a practice text below its model through your input ' +
        'method (拼音, 五笔), every character is judged as you type it, and the three best runs of ten minutes ' +
        'or more go onto the leaderboard, 龙虎榜.',
      start: 'Play velmorin-hz',
      hz: 'It draws Chinese with the game\'s own font.',
      uc: 'velmorin-uc',
      ucnote: ' is the same game, but it draws Chinese with GNU Unifont, as a resident Chinese system on the PC ' +
        'would. Both keep the same records and texts in this browser.',
      typing: 'typing',
      elsewhere: 'The game is open in another tab of this browser, and this browser cannot share the records ' +
        'between two tabs safely: play in that tab, or close it and reload this page.',
      ended: 'The game has ended (休息休息).',
      again: 'Start again',
      help: 'Keys: Tab and Shift-Tab move between buttons, Enter chooses, Esc leaves a dialog. Chinese: type ' +
        'with your own input method; the game takes the characters it commits. Fullscreen: Alt+Enter or',
      fullscreen: 'Fullscreen',
      addtext: 'Add a text of your own:',
      skip: 'drop characters GB2312 lacks',
      download: 'Download records (test.dat)',
      putback: 'Put records back:',
      history: 'Your history',
      both: 'Both builds',
      update: 'A new version is ready: it starts the next time you open the game.',
      nostorage: 'This browser gives the page no storage (a private window or a sandboxed frame): you can play, ' +
        'but your records and texts will not be kept.',
      storagefailed: 'Saving to the browser\'s storage failed: the last change is not kept, and what was stored ' +
        'before it is unchanged.',
      nofullscreen: 'The browser refused fullscreen.',
      refused: (file, why) => `${file}: ${why}`,
      added: what => `${what}. The game lists it from its next start.`,
      norecords: 'No records yet: the game has its default table.',
      recordsback: what => `${what}; the game shows them from its next start.`,
      notback: what => `${what}.`,
      historyfailed: 'The history could not be loaded: reload the page to try again.',
      // The history
      loading: 'Loading the history…',
      unreadable: 'The history (history.csv) cannot be read.',
      none: 'No runs yet: every test you finish (不玩了, or the text running out) adds one.',
      latest: (shown, all) => shown === all ? `${plural(all, 'run', 'runs')}:` : `the latest ${shown} of ${all} runs:`,
      best: 'the best run of each text:',
      totals: (runs, texts, time, typed, right) => `${plural(runs, 'run', 'runs')} of ${plural(texts, 'text', 'texts')}, ` +
        `${time} of practice, ${plural(typed, 'character', 'characters')} typed (${right} right)`,
      skipped: n => `${plural(n, 'damaged line', 'damaged lines')} of the history skipped.`,
      headings: ['started', 'text', 'time', '字/分', '正确率', '击键', '码长', '回改'],
      picture: 'Speed and accuracy over the runs',
      share: 'Copy the last run to share',
      copied: 'Copied to the clipboard:',
      notcopied: 'The browser did not let the page copy it; select the line and copy it:',
      historydownload: 'Download the history (history.csv)',
      nohistory: 'No history yet: the game writes it after your first test.',
      weak: 'A text of the characters you miss',
      replace: 'replace the earlier one',
      weakfew: (missed, runs, fewest) => `${missed} different characters missed in the last ${plural(runs, 'run', 'runs')}, ` +
        `and a text of them needs ${fewest}: nothing added (a few more tests will give them).`,
      weaknone: 'The texts hold too little of the characters missed: nothing added.',
      weakthere: name => `There is a text ${name} already: tick "replace the earlier one" to make it anew.`,
      weakfailed: name => `Cannot write ${name} into the play folder.`,
      weakadded: (name, characters, missed, runs) => `added ${name}: ${characters} characters, for the ${missed} ` +
        `characters missed in the last ${plural(runs, 'run', 'runs')}. The game lists it from its next start.`,
      weakmost: most => `The most missed, times missed/times in the text: ${most}.`,
      weakabsent: (n, absent) => `${n} of them ${n === 1 ? 'is' : 'are'} in none of the texts: ${absent}.`,
      // The history's picture
      plottitle: 'Velmorin: speed and accuracy',
      speed: 'speed (字/分)',
      accuracy: 'accuracy (%)',
      runs: 'the runs in order, and their dates',
      short: 'a run',
      long: 'ten minutes or more',
      average: runs => `moving average (${runs} runs)`,
      subtitle: (n, long, first, last) => `all texts · ${plural(n, 'run', 'runs')}, ${long} of ten minutes or more · ` +
        `${first} to ${last}`,
      tick: run => `no. ${run}`,
    },
    zh: {
      name: '中文',
      lang: 'zh-CN',
      title: 'Velmorin 中文打字测试',
      gametitle: build => `Velmorin 中文打字测试（velmorin-${build}）`,
      intro: '这是一个中文打字测试：屏幕上显示练习文章的范文，你用自己的输入法（拼音、五笔）在每行范文下面照着打，' +
        '每打一个字，游戏马上判对错；测试满十分钟的成绩里，最好的三次登上龙虎榜。',
      start: '开始游戏（velmorin-hz）',
      hz: '用游戏自带的字库显示汉字。',
      uc: 'velmorin-uc',
      ucnote: ' 是同一个游戏，只是汉字用 GNU Unifont 显示，就像 PC 上常驻的中文系统那样。' +
        '两个版本在这个浏览器里共用同一份龙虎榜和文章。',
      typing: '打字',
      elsewhere: '游戏已经在这个浏览器的另一个标签页里打开了，而这个浏览器没法让两个标签页安全地共用龙虎榜：' +
        '请到那个标签页里玩，或者关掉它再刷新本页。',
      ended: '游戏已结束（休息休息）。',
      again: '重新开始',
      help: '按键：Tab 和 Shift-Tab 在按钮之间移动，Enter 按下按钮，Esc 关闭对话框。中文：用你自己的输入法打字，' +
        '游戏接收输入法上屏的字。全屏：Alt+Enter 或',
      fullscreen: '全屏',
      addtext: '添加自己的文章：',
      skip: '去掉 GB2312 里没有的字',
      download: '下载龙虎榜（test.dat）',
      putback: '恢复龙虎榜：',
      history: '历史成绩',
      both: '两个版本',
      update: '新版本已经准备好，下次打开时启用。',
      nostorage: '这个浏览器不给本页存储空间（无痕窗口或受限的框架）：可以玩，但龙虎榜和文章都不会保存。',
      storagefailed: '保存到浏览器存储失败：最后一次改动没有保存，之前保存的内容不变。',
      nofullscreen: '浏览器不允许全屏。',
      refused: (file, why) => `${file}：${why}`,
      added: what => `${what}。游戏下次启动时会列出它。`,
      norecords: '还没有龙虎榜文件：游戏用的还是默认的龙虎榜。',
      recordsback: what => `${what}，游戏下次启动时显示。`,
      notback: what => `${what}。`,
      historyfailed: '历史成绩加载失败：请刷新页面再试。',
      loading: '正在加载历史成绩…',
      unreadable: '无法读取历史记录（history.csv）。',
      none: '还没有成绩：每完成一次测试（按了“不玩了”，或者文章打完了），就会记下一次成绩。',
      latest: (shown, all) => shown === all ? `共 ${all} 次成绩：` : `最近 ${shown} 次成绩（共 ${all} 次）：`,
      best: '每篇文章的最好成绩：',
      totals: (runs, texts, time, typed, right) => `${texts} 篇文章，共 ${runs} 次测试，练习了 ${time}，` +
        `打了 ${typed} 字（对 ${right} 字）`,
      skipped: n => `历史记录里有 ${n} 行损坏，已跳过。`,
      headings: ['开始时间', '文章', '用时', '字/分', '正确率', '击键', '码长', '回改'],
      picture: '历次测试的速度与正确率',
      share: '复制最后一次成绩，方便分享',
      copied: '已复制到剪贴板：',
      notcopied: '浏览器不允许本页复制，请选中这一行手动复制：',
      historydownload: '下载历史记录（history.csv）',
      nohistory: '还没有历史记录：第一次测试结束后，游戏才会开始记录。',
      weak: '用打错的字生成练习文章',
      replace: '替换之前那篇',
      weakfew: (missed, runs, fewest) => `最近 ${runs} 次测试里只打错了 ${missed} 个不同的字，要 ${fewest} 个才能生成文章，` +
        '未添加（再多测几次就够了）。',
      weaknone: '练习文章里含这些错字的句子太少，未添加。',
      weakthere: name => `已经有文章 ${name} 了：勾选“替换之前那篇”就会重新生成。`,
      weakfailed: name => `无法把 ${name} 写入游戏文件夹。`,
      weakadded: (name, characters, missed, runs) => `已添加 ${name}：${characters} 字，针对最近 ${runs} 次测试里` +
        `打错的 ${missed} 个字。游戏下次启动时会列出它。`,
      weakmost: most => `错得最多的字（打错次数/在文章里出现的次数）：${most}。`,
      weakabsent: (n, absent) => `其中 ${n} 个字哪篇文章里都没有：${absent}。`,
      plottitle: 'Velmorin 速度与正确率',
      speed: '速度 (字/分)',
      accuracy: '正确率 (%)',
      runs: '测试的先后与日期',
      short: '一次测试',
      long: '十分钟及以上',
      average: runs => `移动平均 (${runs} 次)`,
      subtitle: (n, long, first, last) => `全部文章 · ${n} 次测试，其中 ${long} 次十分钟及以上 · ${first} 至 ${last}`,
      tick: run => `第 ${run} 次`,
    },
  };
  const KEPT = 'velmorin-language';
  const listeners = [];

  function kept() {
    try { return localStorage.getItem(KEPT); } catch (e) { return null; }
  }
  // Chinese only when a Chinese language comes before any English one.
  function browsers() {
    for (const tag of navigator.languages || [navigator.language || '']) {
      if (/^zh/i.test(tag)) return 'zh';
      if (/^en/i.test(tag)) return 'en';
    }
    return 'en';
  }
  let language = TABLES[kept()] ? kept() : browsers();

  function t(key, ...args) {
    const text = TABLES[language][key];
    return typeof text === 'function' ? text(...args) : text;
  }
  // The page's texts in the language: each element's data-t, aria-label's data-label.
  function apply() {
    document.documentElement.lang = t('lang');
    for (const e of document.querySelectorAll('[data-t]')) e.textContent = t(e.dataset.t);
    for (const e of document.querySelectorAll('[data-label]')) e.setAttribute('aria-label', t(e.dataset.label));
    const build = document.body.dataset.build;
    document.title = build ? t('gametitle', build) : t('title');
    const other = TABLES[language === 'zh' ? 'en' : 'zh'];
    const button = document.getElementById('language');
    button.textContent = other.name;
    button.lang = other.lang;
  }
  function choose(next) {
    language = next;
    try { localStorage.setItem(KEPT, next); } catch (e) { /* switched for this page only */ }
    apply();
    for (const listener of listeners) listener(next);
  }
  document.getElementById('language').addEventListener('click', () => choose(language === 'zh' ? 'en' : 'zh'));
  apply();
  return { TABLES, t, choose, language: () => language, onchange: listener => listeners.push(listener) };
})();
