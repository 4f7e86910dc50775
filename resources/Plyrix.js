// Plyrix.js: writes the markup that plays an SWF movie into the page that loads it.
// Plyrun takes name and value pairs, as the export report's page passes them. The movie is
// written as an object element (with an embed element inside for players that look for one) of
// plain bytes, which a browser's SWF player extension or polyfill recognises by the .swf name.

function PlyrixAddExtension(src, ext) {
	var query = src.indexOf('?');
	if (query != -1)
		return src.substring(0, query) + ext + src.substring(query);
	return src + ext;
}

function PlyrixEscape(value) {
	return String(value).replace(/&/g, '&amp;').replace(/"/g, '&quot;').replace(/</g, '&lt;').replace(/>/g, '&gt;');
}

// Splits the pairs into the attributes of the object element, its parameters and the attributes
// of the embed element. The movie's name gets ext added, unless the page names the extension to
// add itself with an "extension" pair (an empty one when it passes the whole name).
function PlyrixGetArgs(args, ext, srcParamName, classid, mimeType) {
	var ret = { objAttrs: {}, params: {}, embedAttrs: {} };
	for (var k = 0; k + 1 < args.length; k += 2)
		if (String(args[k]).toLowerCase() == 'extension')
			ext = String(args[k + 1]);
	for (var i = 0; i + 1 < args.length; i += 2) {
		var name = String(args[i]);
		var value = args[i + 1];
		switch (name.toLowerCase()) {
			case 'classid':
			case 'extension':
				break;
			case 'pluginspage':
				ret.embedAttrs[name] = value;
				break;
			case 'src':
			case 'movie':
				value = PlyrixAddExtension(value, ext);
				ret.embedAttrs['src'] = value;
				ret.params[srcParamName] = value;
				break;
			case 'codebase':
				ret.objAttrs[name] = value;
				break;
			case 'width':
			case 'height':
			case 'align':
			case 'vspace':
			case 'hspace':
			case 'class':
			case 'title':
			case 'accesskey':
			case 'tabindex':
				ret.embedAttrs[name] = ret.objAttrs[name] = value;
				break;
			case 'id':
			case 'name':
				ret.embedAttrs[name] = value;
				ret.objAttrs[name] = value;
				break;
			default:
				ret.embedAttrs[name] = ret.params[name] = value;
		}
	}
	// The movie is plain bytes whatever its name: players know one named .swf by its name, one
	// named otherwise only by its content.
	ret.objAttrs['type'] = mimeType;
	ret.objAttrs['data'] = ret.params[srcParamName];
	ret.embedAttrs['type'] = mimeType;
	return ret;
}

function PlyrixGenerate(objAttrs, params, embedAttrs) {
	var str = '<object ';
	for (var a in objAttrs)
		str += a + '="' + PlyrixEscape(objAttrs[a]) + '" ';
	str += '>';
	for (var p in params)
		str += '<param name="' + PlyrixEscape(p) + '" value="' + PlyrixEscape(params[p]) + '" /> ';
	str += '<embed ';
	for (var e in embedAttrs)
		str += e + '="' + PlyrixEscape(embedAttrs[e]) + '" ';
	str += ' ></embed></object>';
	document.write(str);
}

// Assigned, not declared, so that it replaces the page's Plyrun = 0 wherever the script runs.
var Plyrun = function () {
	var ret = PlyrixGetArgs(arguments, '.swf', 'movie', '', 'application/octet-stream');
	PlyrixGenerate(ret.objAttrs, ret.params, ret.embedAttrs);
};
